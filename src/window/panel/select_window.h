// The file list: the hub of the main window. One grid row per input file,
// each row's source path kept out of sight, the status column drawn as a
// text over a progress bar, the row commands and the start of a run. The
// row model and the commands are shared by both concrete lists; each list
// adds its columns and what differs through the protected hooks.
#ifndef WINDOW_PANEL_SELECT_WINDOW_H
#define WINDOW_PANEL_SELECT_WINDOW_H

#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include "window/base/tu_piece_window.h"

class RuGrid;
class VoGridCellRenderCommandEvent;
class wxGridEvent;
class wxMenu;

class SelectWindow : public TuPieceWindow {
 public:
  // Gives the row texts of a new file (path first), or an empty array when
  // the file is refused (the probe has told the user why).
  using FileProbe = std::function<wxArrayString(const wxString& path)>;

  SelectWindow();
  ~SelectWindow() override;

  bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
              long style);

  // The interface other panels and the worker call (through RunOnGuiThread).
  // Adds the files of a text of paths, each followed by "|".
  virtual void AddFiles(const wxString& paths);
  virtual int GetRowCount();
  // "" for a row outside the list.
  virtual wxString GetRowPath(int row);
  // The selected rows in ascending order; returns their count.
  virtual int GetSelectedRows(wxArrayInt& rows);
  // "" for a cell outside the list.
  virtual wxString GetCellValue(int row, int col);
  virtual wxString GetMergedName();
  virtual void OnRowStarted(wxCommandEvent& event);
  // Reports naming a cell outside the grid or another column than the
  // status column are ignored; percentages are clamped to 0-100.
  virtual void OnRowStatus(VoGridCellRenderCommandEvent& event);

  void SetStatusColumn(int column) { statusColumn = column; }
  int GetStatusColumn() const { return statusColumn; }

  // Columns, added before any row exists; the last one is the status column.
  wxString AddColumn(const wxString& label, int width);
  void SetColumnLabel(int col, const wxString& label);
  // The output types offered in new rows.
  void AddChoice(const wxString& choice) { choices.Add(choice); }
  void ClearChoices() { choices.Clear(); }
  wxArrayString GetChoices() const { return choices; }
  void SetFileProbe(FileProbe probe) { fileProbe = std::move(probe); }

  // While busy (a run lasts) no command changes the rows.
  virtual void BeginBusy();
  virtual void EndBusy();
  bool IsBusy() const { return busy; }

  // Row texts as the probe gives them; refuses a path already listed.
  void AddRow(const wxArrayString& info);
  // Removes one row, selecting the row that takes its place.
  void DeleteRow(int row);
  // Removes every row and hides the empty grid.
  void DeleteAllRows();
  // Exchanges two rows with their paths and status, then selects row a.
  void SwapRows(int a, int b);

  RuGrid* GetGrid() const { return grid; }
  // The rows of the current or last run.
  const wxArrayInt& GetQueuedRows() const { return queuedRows; }

  // Commands (menu ids of window_ids.h and the application events).
  void OnAddFiles(wxCommandEvent& event);
  void OnAddFolder(wxCommandEvent& event);
  void OnClearAll(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnMoveUp(wxCommandEvent& event);
  void OnMoveDown(wxCommandEvent& event);
  void OnConvertSelected(wxCommandEvent& event);
  void OnFolderFiles(wxCommandEvent& event);
  void OnStart(wxCommandEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnSelectInvert(wxCommandEvent& event);
  void OnContextMenu(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  // Starts the worker on the first count queued rows; nothing for 0, while
  // the list is busy, while a run's worker still exists or once the program
  // is closing (theAbortRequested).
  void StartConversion(int count);

  // The context menu's entries, for the caller to show and delete.
  static wxMenu* MakeContextMenu();
  // Whether a run lasts: from its start (the list made busy, then the worker
  // created) until the frame has handled its end. What a run reads (the
  // kind's hooks, the merge flag) must not change then.
  static bool IsRunLasting();

 protected:
  // What a cell of a new row is.
  enum CellKind {
    CELL_INFO,    // read-only text
    CELL_TYPE,    // choice over the output types, no other values
    CELL_NAME,    // free text
    CELL_RANGE,   // "All Pages" or a typed page range
  };
  struct Cell {
    CellKind kind;
    wxString text;
  };

  // The grid, the drop target and the grid set-up; the list's Create calls it.
  bool CreateGrid(const wxSize& gridSize);
  virtual void SetupGrid();
  // Inserts one row at its number: path, the cells in column order, then the
  // status cell with its own renderer.
  void InsertRowCells(int row, const wxString& path, const std::vector<Cell>& cells);

  // Hooks of the concrete lists.
  virtual void InsertProbedRow(int row, const wxArrayString& info, const wxString& outputType);
  // The message of a zero-length file, "%d" being its size.
  virtual wxString GetSizeText() const;
  virtual int GetOutputTypeColumn() const { return 0; }
  // After rows were removed.
  virtual void NotifyRowsRemoved() {}
  // Whether an empty choice from the file dialog still reaches AddFiles.
  virtual bool AddsEmptyChoice() const { return false; }
  // Last word before a run; false starts nothing.
  virtual bool ConfirmRun(int /*count*/) { return true; }

  // Texts of probe answers that may be short.
  static wxString InfoAt(const wxArrayString& info, size_t index);
  // A file name up to its last "."; the whole name when that leaves nothing.
  static wxString OutputBaseName(const wxString& fileName);
  // A notice of the list (OK, information icon, the list as parent).
  void ShowNotice(const wxString& text);
  int AskConfirmation(const wxString& text);
  bool HasRow(int row) const;
  void HideGridWhenEmpty();

  RuGrid* grid = nullptr;
  bool busy = false;
  int statusColumn = 0;

  wxArrayString paths;
  std::vector<wxString> columnLabels;
  wxArrayString choices;
  wxArrayInt queuedRows;
  FileProbe fileProbe;

 private:
  // Removes every selected row with its path; the number removed.
  int DeleteSelectedRows();
  void MoveSelectedRow(bool up);
  void QueueAndStart(const wxArrayInt& rows);
  void InstallStatusColumnSource();

  wxDECLARE_DYNAMIC_CLASS(SelectWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif
