// The update check queues its answer to the top window through the event loop.
#include "core/domain_option.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "core/service_text.h"
#include "gui_test_support.h"
#include "core/app_events.h"
#include "temp_home.h"
#include "tiny_http_server.h"

namespace {

// Each test gets a fresh home, a top window that records the text and id of every update answer,
// and a local server holding an update list that names the same product at two versions.
class UpdateCheck : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    // Proxies are dropped so the check reaches the local server directly.
    TinyHttpServer::BypassProxies();
    frame_ = new wxFrame(nullptr, wxID_ANY, "update");
    wxTheApp->SetTopWindow(frame_);
    frame_->Bind(EVT_UPDATE_CHECKED, [this](wxCommandEvent& e) {
      answers_.push_back(ToServiceText(e.GetString()));
      ids_.push_back(e.GetId());
    });
    // A marker sent after the check: every answer of the check comes before it.
    frame_->Bind(EVT_SELECT_ALL, [this](wxCommandEvent&) { marker_ = true; });
    server_.Set("/osprey-update.xml",
                {200,
                 "<?xml version=\"1.0\"?><u><p n=\"Tandrel Osprey\" v=\"2.1.9\"/>"
                 "<p n=\"Tandrel Osprey\" v=\"2.2.0\"/></u>",
                 ""});
  }
  void TearDown() override {
    // Destroy on a top-level window only schedules deletion; pumping lets it happen before the
    // home folder is removed.
    frame_->Destroy();
    guitest::Pump(20);
    TempHome::TearDown();
  }
  // Checks with option.cfg naming the update base, or with only four texts.
  void Check(const std::string& updateBase, bool withUpdateElement = true) {
    wxString path = home() + "/option.cfg";
    // The temporary stream is flushed and closed at the end of this statement, before DomainOption
    // reads the file.
    std::ofstream(ToServiceText(path))
        << "<option><urls><a>h</a><b/><c>s</c><d/>"
        << (withUpdateElement ? "<e>" + updateBase + "</e>" : "") << "</urls></option>";
    DomainOption option(path);
    option.Load();
    option.CheckUpdate();
    QueueToTopWindow(new wxCommandEvent(EVT_SELECT_ALL));
    ASSERT_TRUE(guitest::RunUntil([this] { return marker_; }));
  }

  TinyHttpServer server_;
  wxFrame* frame_ = nullptr;
  std::vector<std::string> answers_;
  std::vector<int> ids_;
  bool marker_ = false;
};

TEST_F(UpdateCheck, LaterVersionQueuedToTheTopWindow) {
  Check(server_.Url("/osprey"));
  EXPECT_EQ(answers_, std::vector<std::string>{"2.2.0"});
  // The answer carries id 0, not a window id.
  EXPECT_EQ(ids_, std::vector<int>{0});
}

TEST_F(UpdateCheck, FailureQueuesTheEmptyText) {
  // No reply is set for this path, so the server answers 404.
  Check(server_.Url("/missing"));
  EXPECT_EQ(answers_, std::vector<std::string>{""});
}

TEST_F(UpdateCheck, NoValidAddressSendsNothing) {
  // An empty base, then no fifth element at all: neither may reach the server, so requests() stays
  // 0.
  Check("", true);
  Check("", false);
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(server_.requests(), 0);
}

}  // namespace
