#include "window/base/control_shape.h"

#include <wx/app.h>
#include <wx/image.h>

namespace {

const wxEventTypeTag<wxMouseEvent> kMouseTypes[] = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,   wxEVT_LEFT_DCLICK,
                                                    wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,  wxEVT_RIGHT_DCLICK,
                                                    wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOTION};

// Pushed in front of the control, so it sees mouse events before any handler
// of the control: an event outside the region is handed to the parent, in the
// parent's coordinates.
class RegionFilter : public wxEvtHandler {
 public:
  RegionFilter(wxWindow* control, const wxRegion& region) : control_(control), region_(region) {
    for (const auto& type : kMouseTypes) Bind(type, &RegionFilter::OnMouse, this);
  }
  const wxRegion& GetRegion() const { return region_; }
  void SetRegion(const wxRegion& region) { region_ = region; }

 private:
  void OnMouse(wxMouseEvent& event) {
    wxWindow* parent = control_->GetParent();
    if (!parent || region_.Contains(event.GetPosition()) != wxOutRegion) {
      event.Skip();
      return;
    }
    wxMouseEvent forwarded(event);
    forwarded.SetEventObject(parent);
    forwarded.SetId(parent->GetId());
    wxPoint at = parent->ScreenToClient(control_->ClientToScreen(event.GetPosition()));
    forwarded.m_x = at.x;
    forwarded.m_y = at.y;
    parent->GetEventHandler()->ProcessEvent(forwarded);
  }

  wxWindow* control_;
  wxRegion region_;
};

RegionFilter* FindFilter(const wxWindow* control) {
  for (wxEvtHandler* h = control->GetEventHandler(); h && h != control; h = h->GetNextHandler())
    if (RegionFilter* filter = dynamic_cast<RegionFilter*>(h)) return filter;
  return nullptr;
}

}  // namespace

wxRegion MakeMaskRegion(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return wxRegion();
  wxImage image = bitmap.ConvertToImage();
  wxColour mask(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
  return wxRegion(bitmap, mask, 0);
}

void SetControlRegion(wxWindow* control, const wxRegion& region) {
  if (RegionFilter* filter = FindFilter(control)) {
    filter->SetRegion(region);
    return;
  }
  control->PushEventHandler(new RegionFilter(control, region));
  // The filter leaves the chain with the window; it is deleted later, since
  // the destroy event is still passing through it.
  control->Bind(wxEVT_DESTROY, [control](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != control) return;
    if (RegionFilter* filter = FindFilter(control)) {
      control->RemoveEventHandler(filter);
      if (wxTheApp)
        wxTheApp->ScheduleForDestruction(filter);
      else
        delete filter;
    }
  });
}

wxRegion GetControlRegion(const wxWindow* control) {
  RegionFilter* filter = FindFilter(control);
  return filter ? filter->GetRegion() : wxRegion();
}
