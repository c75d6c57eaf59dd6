// A conversion host without windows, for tests and developer tools: rows and
// cells held in memory, the output folder of the source file or one chosen
// folder, scripted answers to questions, and every report recorded in order.
#ifndef JOBS_HEADLESS_CONVERSION_HOST_H
#define JOBS_HEADLESS_CONVERSION_HOST_H

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "jobs/conversion_host.h"

struct HostEvent {
  enum Kind { ROW_STARTED, ROW_STATUS, CONVERSION_STARTED, CONVERSION_FINISHED };
  Kind kind = ROW_STARTED;
  int row = 0;
  int column = 0;
  int state = 0;
  int percent = 0;
  // "started 2", "status 2 4 1 50" (row, column, state, percentage),
  // "conversion started", "conversion finished".
  wxString Describe() const;
};

class HeadlessConversionHost : public ConversionHost {
 public:
  using MessageAnswer = std::function<int(const HostMessage& message)>;
  using EventObserver = std::function<void(const HostEvent& event)>;

  // Appends a row; returns its number.
  int AddRow(const wxString& path, const std::vector<wxString>& cells);
  // Output beside each source file (the start state) or in one folder.
  void UseSourceDir() { customDir_ = false; }
  void UseCustomDir(const wxString& dir) {
    customDir_ = true;
    dir_ = dir;
  }
  void SetMergedName(const wxString& name) { mergedName_ = name; }
  // Answers every message; without one a notice is answered wxOK and a
  // question wxYES.
  void SetMessageAnswer(MessageAnswer answer) { answer_ = std::move(answer); }
  // What the mode question stores.
  void SetConversionModeAnswer(const wxString& mode, int forAll) {
    mode_ = mode;
    modeForAll_ = forAll;
  }
  // Sees each report as it is recorded (on the thread that sends it).
  void SetEventObserver(EventObserver observer) { observer_ = std::move(observer); }

  std::vector<HostEvent> Events() const;
  std::vector<HostMessage> Messages() const;
  int DownloadPagesOpened() const { return downloadPages_; }
  int ModeQuestions() const { return modeQuestions_; }
  void ClearRecords();

  int GetRowCount() override;
  wxString GetRowPath(int row) override;
  wxString GetCellValue(int row, int col) override;
  void SetCellValue(int row, int col, const wxString& value) override;
  wxString GetMergedName() override { return mergedName_; }

  bool IsCustomDir() override { return customDir_; }
  wxString GetCustomDir() override { return dir_; }
  // The source file's folder (text before its last "/"), or the chosen one.
  wxString GetOutputDir(int row) override;

  int ShowMessage(const HostMessage& message) override;
  void AskConversionMode() override;
  // Counts the calls; opens nothing.
  void OpenProDownloadPage() override;

  void RowStarted(int row) override;
  void RowStatus(int row, int column, int state, int percent) override;
  void ConversionStarted() override;
  void ConversionFinished() override;

 private:
  struct Row {
    wxString path;
    std::vector<wxString> cells;
  };
  void Record(const HostEvent& event);

  std::vector<Row> rows_;
  bool customDir_ = false;
  wxString dir_;
  wxString mergedName_;
  MessageAnswer answer_;
  EventObserver observer_;
  wxString mode_;
  int modeForAll_ = 0;
  int modeQuestions_ = 0;
  mutable std::mutex lock_;
  std::vector<HostEvent> events_;
  std::vector<HostMessage> messages_;
  std::atomic<int> downloadPages_{0};
};

#endif
