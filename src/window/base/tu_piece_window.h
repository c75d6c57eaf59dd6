// The skinned panel base: a panel that owns one background bitmap and paints it.
#ifndef WINDOW_BASE_TU_PIECE_WINDOW_H
#define WINDOW_BASE_TU_PIECE_WINDOW_H

#include <wx/bitmap.h>
#include <wx/panel.h>

class TuPieceWindow : public wxPanel {
 public:
  TuPieceWindow() {}
  TuPieceWindow(wxWindow* parent, wxBitmap* background, wxWindowID id = wxID_ANY,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL | wxBORDER_NONE, const wxString& name = "panel");
  ~TuPieceWindow() override;

  // On success the panel owns background; on failure it is not taken.
  bool Create(wxWindow* parent, wxBitmap* background, wxWindowID id = wxID_ANY,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE, const wxString& name = "panel");

  wxBitmap* GetBackground() const { return background; }
  // Owns the new bitmap; one held before is deleted unless it is the same.
  void SetBackground(wxBitmap* bitmap);
  void DrawBackground(wxEraseEvent& event);

 protected:
  void OnPaint(wxPaintEvent& event);

  wxBitmap* background = nullptr;

 private:
  wxDECLARE_DYNAMIC_CLASS(TuPieceWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif
