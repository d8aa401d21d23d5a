/*
 * Derives the global product number from a caller's product name.
 */
#include "common/products.h"

#include "platform/base/product.h"
#include "platform/base/text.h"

std::string g_ProductNumber;

namespace QVZ_Products {

void Product_param(std::string& productName) {
  if (productName.empty()) productName = strovia::product::kProductName;
  // Both sides are lowercased, so any casing of this program's name counts as ours.
  const bool ours = strovia::lowerAscii(productName) == strovia::lowerAscii(strovia::product::kProductName);
  g_ProductNumber = ours ? strovia::product::kProductNumber : "990";
}

}  // namespace QVZ_Products
