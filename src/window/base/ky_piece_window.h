// A skinned panel that takes its size from its background and can cut itself
// to the opaque pixels of a bitmap.
#ifndef WINDOW_BASE_KY_PIECE_WINDOW_H
#define WINDOW_BASE_KY_PIECE_WINDOW_H

#include <wx/bitmap.h>
#include <wx/panel.h>

class KYPieceWindow : public wxPanel {
 public:
  // Owns background, which Create reads.
  explicit KYPieceWindow(wxBitmap* background = nullptr) : background(background) {}
  ~KYPieceWindow() override;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
  void DoSetShape(const wxBitmap& bitmap);
  wxBitmap* GetBackground() const { return background; }

 protected:
  void OnPaint(wxPaintEvent& event);

  wxBitmap* background;

 private:
  wxDECLARE_EVENT_TABLE();
};

#endif
