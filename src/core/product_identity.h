// Product identity texts: the key, version and names that folders, titles,
// message boxes and the update check are built from.
#ifndef CORE_PRODUCT_IDENTITY_H
#define CORE_PRODUCT_IDENTITY_H

#include <wx/string.h>

wxString GetProductKey();
wxString GetVersion();
wxString GetProductName();
wxString GetCompanyName();
wxString GetProductTitle();
wxString GetMessageCaption();
wxString GetWindowTitle();

// Every "+" of a product-name literal becomes a space.
wxString ProductNameFromLiteral(const char* literal);

// Compares two version texts by their first 9 bytes, as characters (so
// 2.1.10 sorts before 2.1.6): negative, zero or positive.
int CompareVersion(const wxString& a, const wxString& b);

#endif
