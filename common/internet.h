#pragma once
// QVZ_Internet: the maker's web addresses and the update check.
//
// The update check, and with it the URL list that names the news and version-list addresses, is
// not built yet: Get_UrlList is the start-up's call into it and does nothing for now.

namespace QVZ_Internet {

void Get_UrlList();

}  // namespace QVZ_Internet
