#pragma once
#include <cstdio>
#include <string>

namespace connmgr {

// The user data of a mode-3 connection: one URL path fetched into a file.
struct THttpFileRequest {
  std::string path;
  std::string localFileName;
  std::string headerText;  // empty until the reply header arrived
  bool haveHeader = false;
  int bytesWritten = 0;
  int contentLength = 0;   // 0 when not given
  bool lengthGiven = false;
  bool lengthRefused = false;  // unreadable, too large or given twice apart: a bad reply
  int status = 0;
  std::FILE* file = nullptr;
  ~THttpFileRequest() {
    if (file) std::fclose(file);
  }
};

}  // namespace connmgr
