/*
 * Starts a language server as a child process and talks to it over two pipes with framed JSON-RPC
 * messages. Sends are written directly by the calling thread, while a reader thread parses what
 * comes back and queues it under a mutex. The waiting calls take messages off that queue in order
 * of arrival and drop those that do not match, so waits must follow the order in which the server
 * answers. The end of the server's output, or a 30 second deadline, turns a wait into a null
 * result.
 */
#include "all/lsp_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "run_tool.h"

using nlohmann::json;

namespace {

// Generous: the suite runs side by side on a busy machine, and under Wine.
constexpr auto kWait = std::chrono::seconds(30);

std::vector<std::string> ServerCommand() {
  const char* leg = std::getenv("SCENCHECK_WINDOWS_LEG");
  if (leg != nullptr && *leg != '\0') {
    return {std::string(leg) + "/wine-run", std::string(leg) + "/scencheck-all.exe", "--lsp"};
  }
  return {SCENCHECK_ALL_EXE, "--lsp"};
}

// Loops because a pipe may hand over fewer bytes than asked for; the end of the stream midway
// counts as failure.
bool ReadExactly(int fd, char* into, std::size_t size) {
  while (size > 0) {
    ssize_t got = read(fd, into, size);
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// One framed message's body from fd; false at the end or on bad framing.
bool ReadMessage(int fd, std::string* body) {
  std::string header;
  char c;
  // Read one byte at a time so that nothing of the body is consumed with the header. The size
  // limit stops a stream that never sends the blank line.
  while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
    if (!ReadExactly(fd, &c, 1) || header.size() > 1024) return false;
    header += c;
  }
  const std::string name = "Content-Length: ";
  if (header.compare(0, name.size(), name) != 0) return false;
  // The conversion stops at the carriage return, so "Content-Length: 17\r\n\r\n" gives 17.
  std::size_t length = std::stoul(header.substr(name.size()));
  body->resize(length);
  return ReadExactly(fd, &(*body)[0], length);
}

}  // namespace

// The length counts bytes, not characters: a body of "{}" becomes "Content-Length: 2\r\n\r\n{}".
std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

LspClient::LspClient(bool read_output, const std::string& messages_locale,
                     const std::vector<std::string>& more_args) {
  // The server may end before it reads all it was sent.
  (void)signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  // Close-on-exec keeps the original descriptors out of the server; the copies dup2 makes stay
  // open across exec.
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  std::vector<std::string> words = ServerCommand();
  words.insert(words.end(), more_args.begin(), more_args.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must stay unchanged until exec.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    UseMessagesLocale(messages_locale);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent drops the server's ends, or the reader would never see the end of the output.
  close(in[0]);
  close(out[1]);
  to_server_ = in[1];
  from_server_ = out[0];
  if (!read_output) {
    close(from_server_);
    from_server_ = -1;
  }
  // Started last, since the loop reads from_server_ without a lock.
  reader_ = std::thread([this] { ReadLoop(); });
}

// The order matters: killing the server closes its end of the output pipe, which ends the reader's
// blocking read so that join can return. Only then is the descriptor closed.
LspClient::~LspClient() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
  reader_.join();
  if (from_server_ >= 0) close(from_server_);
}

void LspClient::ReadLoop() {
  std::string body;
  while (from_server_ >= 0 && ReadMessage(from_server_, &body)) {
    // With exceptions off, a malformed body is queued as a discarded value instead of ending the
    // thread.
    json message = json::parse(body, nullptr, false);
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
    arrived_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

// A server that gave up on its input closes it: the rest is not written.
void LspClient::SendRaw(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(to_server_, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

void LspClient::Send(const json& message) { SendRaw(Framed(message.dump())); }

void LspClient::Request(const json& id, const std::string& method, const json& params) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

void LspClient::Notify(const std::string& method, const json& params) {
  Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

void LspClient::CloseInput() {
  if (to_server_ >= 0) close(to_server_);
  to_server_ = -1;
}

// The deadline covers the whole wait, and unrelated messages do not extend it. Messages queued
// before the server's end are still examined before null is returned.
json LspClient::WaitFor(const std::function<bool(const json&)>& match) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto deadline = std::chrono::steady_clock::now() + kWait;
  for (;;) {
    while (!messages_.empty()) {
      json message = std::move(messages_.front());
      messages_.pop_front();
      if (match(message)) return message;
    }
    if (ended_ || !arrived_.wait_until(lock, deadline, [&] { return ended_ || !messages_.empty(); })) {
      if (messages_.empty()) return nullptr;
    }
  }
}

json LspClient::WaitForResponse(long long id) {
  return WaitFor([&](const json& m) { return m.is_object() && m.contains("id") && m["id"] == id; });
}

json LspClient::WaitForDiagnostics(const std::string& uri) {
  return WaitFor([&](const json& m) {
    return m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri;
  });
}

json LspClient::WaitForLog() {
  return WaitFor([](const json& m) { return m.value("method", "") == "window/logMessage"; });
}

// Takes request id 1 for itself. Returns the result member, or null when no response came.
json LspClient::Initialize(const json& capabilities, const std::string& locale, const json& options) {
  json params = {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capabilities}};
  if (!locale.empty()) params["locale"] = locale;
  if (!options.is_null()) params["initializationOptions"] = options;
  Request(1, "initialize", params);
  json response = WaitForResponse(1);
  Notify("initialized", json::object());
  return response.is_null() ? response : response["result"];
}

int LspClient::WaitForExit() {
  auto deadline = std::chrono::steady_clock::now() + kWait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Already reaped, so the destructor must not signal or wait for this id again.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}
