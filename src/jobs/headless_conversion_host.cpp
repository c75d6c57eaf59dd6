/*
 * Gives tests a ConversionHost whose rows live in rows_ and whose reports and messages are
 * appended, under lock_, to lists that a test thread can copy while a conversion thread records.
 * Row and cell access takes no lock and checks bounds, giving empty text out of range. ShowMessage
 * and Record store the item first and only then call the scripted answer or the observer, outside
 * the lock, so a callback can call Events or Messages without waiting on itself.
 */
#include "jobs/headless_conversion_host.h"

#include <wx/defs.h>

#include "core/app_util.h"
#include "jobs/process_values.h"

wxString HostEvent::Describe() const {
  switch (kind) {
    case ROW_STARTED:
      return wxString::Format("started %d", row);
    case ROW_STATUS:
      return wxString::Format("status %d %d %d %d", row, column, state, percent);
    case CONVERSION_STARTED:
      return "conversion started";
    case CONVERSION_FINISHED:
      return "conversion finished";
  }
  // Reached only by a kind value outside the four enumerators, each of which returns in the
  // switch.
  return wxString();
}

int HeadlessConversionHost::AddRow(const wxString& path, const std::vector<wxString>& cells) {
  rows_.push_back(Row{path, cells});
  // The new row's index, so the first row is 0 and the same number works with GetRowPath and the
  // cell calls.
  return static_cast<int>(rows_.size()) - 1;
}

std::vector<HostEvent> HeadlessConversionHost::Events() const {
  std::lock_guard<std::mutex> hold(lock_);
  return events_;
}

std::vector<HostMessage> HeadlessConversionHost::Messages() const {
  std::lock_guard<std::mutex> hold(lock_);
  return messages_;
}

void HeadlessConversionHost::OpenProDownloadPage() { ++downloadPages_; }

void HeadlessConversionHost::ClearRecords() {
  std::lock_guard<std::mutex> hold(lock_);
  events_.clear();
  messages_.clear();
  downloadPages_ = 0;
  modeQuestions_ = 0;
}

int HeadlessConversionHost::GetRowCount() { return static_cast<int>(rows_.size()); }

wxString HeadlessConversionHost::GetRowPath(int row) {
  if (row < 0 || row >= GetRowCount()) return wxString();
  return rows_[static_cast<size_t>(row)].path;
}

wxString HeadlessConversionHost::GetCellValue(int row, int col) {
  if (row < 0 || row >= GetRowCount() || col < 0) return wxString();
  const std::vector<wxString>& cells = rows_[static_cast<size_t>(row)].cells;
  // A column past the row's cells reads as empty; SetCellValue grows the row instead, e.g. writing
  // column 5 of a 3-cell row makes 6 cells with 3 and 4 empty.
  return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)] : wxString();
}

void HeadlessConversionHost::SetCellValue(int row, int col, const wxString& value) {
  if (row < 0 || row >= GetRowCount() || col < 0) return;
  std::vector<wxString>& cells = rows_[static_cast<size_t>(row)].cells;
  if (static_cast<size_t>(col) >= cells.size()) cells.resize(static_cast<size_t>(col) + 1);
  cells[static_cast<size_t>(col)] = value;
}

wxString HeadlessConversionHost::GetOutputDir(int row) {
  // With no chosen folder, a row path "/a/b/book.mobi" gives "/a/b".
  return customDir_ ? dir_ : AppUtil::CutBeforeLastSlash(GetRowPath(row));
}

int HeadlessConversionHost::ShowMessage(const HostMessage& message) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    messages_.push_back(message);
  }
  if (answer_) return answer_(message);
  // With no scripted answer, a style holding wxYES_NO gets wxYES and any other gets wxOK.
  return (message.style & wxYES_NO) ? wxYES : wxOK;
}

void HeadlessConversionHost::AskConversionMode() {
  ++modeQuestions_;
  // Writes the scripted answer into the process-wide mode values, as the real question stores the
  // user's choice.
  theConversionMode = mode_;
  theConversionModeForAll = modeForAll_;
}

void HeadlessConversionHost::Record(const HostEvent& event) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(event);
  }
  if (observer_) observer_(event);
}

void HeadlessConversionHost::RowStarted(int row) {
  HostEvent event;
  event.kind = HostEvent::ROW_STARTED;
  event.row = row;
  Record(event);
}

void HeadlessConversionHost::RowStatus(int row, int column, int state, int percent) {
  HostEvent event;
  event.kind = HostEvent::ROW_STATUS;
  event.row = row;
  event.column = column;
  event.state = state;
  event.percent = percent;
  Record(event);
}

void HeadlessConversionHost::ConversionStarted() {
  HostEvent event;
  event.kind = HostEvent::CONVERSION_STARTED;
  Record(event);
}

void HeadlessConversionHost::ConversionFinished() {
  HostEvent event;
  event.kind = HostEvent::CONVERSION_FINISHED;
  Record(event);
}
