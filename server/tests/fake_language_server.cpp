// Stands in for Antigravity's language server: a process whose command line
// carries the CSRF token, answering the user-status method on a loopback port.
//   language_server_linux_x64 --csrf_token T --app_data_dir antigravity --answer FILE
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "support/fake_http.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  std::string token, answer_file;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--csrf_token") == 0) token = argv[i + 1];
    if (std::strcmp(argv[i], "--answer") == 0) answer_file = argv[i + 1];
  }
  using namespace sorvane::testing;
  FakeHttpEndpoint endpoint([&](const RecordedRequest& request) {
    if (request.path != "/exa.language_server_pb.LanguageServerService/GetUserStatus" ||
        request.method != "POST")
      return CannedResponse{404, {}, "not found"};
    const auto sent = request.headers.find("x-codeium-csrf-token");
    if (sent == request.headers.end() || sent->second != token ||
        request.headers.count("connect-protocol-version") == 0)
      return CannedResponse{401, {}, "invalid CSRF token"};
    return CannedResponse{200, {{"Content-Type", "application/json"}}, read_file(answer_file)};
  });
  std::printf("%u\n", endpoint.port());
  std::fflush(stdout);
  // Serves until killed.
  while (true) std::this_thread::sleep_for(std::chrono::hours(1));
}
