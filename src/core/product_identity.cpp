/*
 * Builds the product's identity texts from narrow UTF-8 literals, derives the title, caption and
 * window title from the company and product names, and compares version texts.
 */
#include "core/product_identity.h"

#include <cstring>

#include "core/service_text.h"

namespace {
const char kProductKey[] = "OSPREY_KVOR";
const char kVersion[] = "2.1.6";
const char kProductName[] = "Osprey";
const char kCompanyName[] = "Tandrel";
}  // namespace

wxString GetProductKey() { return FromServiceText(kProductKey); }
wxString GetVersion() { return FromServiceText(kVersion); }
wxString GetCompanyName() { return FromServiceText(kCompanyName); }

wxString ProductNameFromLiteral(const char* literal) {
  wxString name = FromServiceText(literal);
  // A "+" in a name literal stands for a space, for example "A+B" gives "A B".
  name.Replace("+", " ");
  return name;
}

wxString GetProductName() { return ProductNameFromLiteral(kProductName); }
wxString GetProductTitle() { return GetCompanyName() + " " + GetProductName(); }
wxString GetMessageCaption() { return GetProductTitle(); }
wxString GetWindowTitle() { return GetMessageCaption(); }

// Each text is copied into a zeroed 10-byte buffer, at most 9 bytes, so both stay terminated and
// only the first 9 bytes count. For "2.1.10" against "2.1.6", the fifth bytes '1' and '6' decide,
// and the result is negative.
int CompareVersion(const wxString& a, const wxString& b) {
  char left[10] = {};
  char right[10] = {};
  std::string narrowA = ToServiceText(a);
  std::string narrowB = ToServiceText(b);
  std::strncpy(left, narrowA.c_str(), 9);
  std::strncpy(right, narrowB.c_str(), 9);
  return std::strncmp(left, right, 9);
}
