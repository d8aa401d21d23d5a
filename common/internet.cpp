#include "common/internet.h"

namespace QVZ_Internet {

void Get_UrlList() {}

}  // namespace QVZ_Internet
