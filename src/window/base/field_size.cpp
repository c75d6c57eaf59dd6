/*
 * Grows each axis of a wanted size to the field's best size: wanted (70,20) with best (80,18)
 * gives (80,20).
 */
#include "window/base/field_size.h"

#include <algorithm>

wxSize FieldSize(const wxWindow* field, const wxSize& wanted) {
  const wxSize least = field ? field->GetBestSize() : wxSize(0, 0);
  return wxSize(std::max(wanted.x, least.x), std::max(wanted.y, least.y));
}
