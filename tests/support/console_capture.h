#pragma once
// What the program writes to the console while the capture lives, from any
// thread. Only one capture may live at a time.
#include <gtest/gtest.h>

#include <string>

namespace qg::test {

class ConsoleCapture {
  public:
    ConsoleCapture() { ::testing::internal::CaptureStdout(); }
    ~ConsoleCapture() {
        if (!taken_) ::testing::internal::GetCapturedStdout();
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Ends the capture and gives what was written.
    std::string text() {
        taken_ = true;
        return ::testing::internal::GetCapturedStdout();
    }

  private:
    bool taken_ = false;
};

}  // namespace qg::test
