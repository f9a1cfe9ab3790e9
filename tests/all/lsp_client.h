// A small JSON-RPC client for the protocol tests: starts scencheck-all
// --lsp on the leg under test with pipes for its standard input and output,
// and reads what it sends on a thread of its own, so that no write of
// either side waits on the other.
#ifndef SCENCHECK_TESTS_ALL_LSP_CLIENT_H_
#define SCENCHECK_TESTS_ALL_LSP_CLIENT_H_

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <thread>

#include <nlohmann/json.hpp>

class LspClient {
 public:
  // With read_output false nothing reads the server's output: its first
  // write fails. The server's texts are in messages_locale's language
  // (RunOptions::messages_locale).
  explicit LspClient(bool read_output = true, const std::string& messages_locale = "C",
                     const std::vector<std::string>& more_args = {});
  ~LspClient();
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  void SendRaw(const std::string& bytes);
  void Send(const nlohmann::json& message);
  void Request(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
  void Notify(const std::string& method, const nlohmann::json& params);
  void CloseInput();

  // The next message that matches, those before it dropped; a null json
  // when none comes within a generous time.
  nlohmann::json WaitFor(const std::function<bool(const nlohmann::json&)>& match);
  nlohmann::json WaitForResponse(long long id);
  // The next publishDiagnostics for uri.
  nlohmann::json WaitForDiagnostics(const std::string& uri);
  // The next window/logMessage.
  nlohmann::json WaitForLog();

  // initialize, then initialized; returns the initialize result. Null
  // options send no initializationOptions.
  nlohmann::json Initialize(const nlohmann::json& capabilities = nlohmann::json::object(),
                            const std::string& locale = "", const nlohmann::json& options = nullptr);
  // The exit status, -1 when the server does not end in time.
  int WaitForExit();

 private:
  void ReadLoop();

  pid_t pid_ = -1;
  int to_server_ = -1;
  int from_server_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<nlohmann::json> messages_;
  bool ended_ = false;  // the server's output ended
};

// The server's bytes of one message.
std::string Framed(const std::string& body);

#endif  // SCENCHECK_TESTS_ALL_LSP_CLIENT_H_
