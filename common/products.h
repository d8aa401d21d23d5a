#pragma once
// QVZ_Products: the product number that keys this program's record in the maker's version list.

#include <string>

// "300" for this program once start-up has called Product_param.
extern std::string g_ProductNumber;

namespace QVZ_Products {

// An empty `productName` is replaced by this program's product name (the caller's variable receives
// it); then g_ProductNumber becomes the product's number: "300" for this program (the name compared
// ignoring case), "990" for any other name.
void Product_param(std::string& productName);

}  // namespace QVZ_Products
