#include "lsp_run.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "catalog.h"
#include "lsp_message.h"

namespace {

// Messages read ahead of the handling: a few, and together no more than
// one large message's bytes besides the one being handled.
constexpr std::size_t kQueueDepth = 16;
constexpr std::size_t kQueueBytes = 16 * 1024 * 1024;

constexpr int kStatusNoExit = 1;


struct Item {
  ReadOutcome outcome;
  std::string body;
};

// What the reading thread hands the handling one. Shared, so that a reader
// still blocked in a read when the server exits outlives the run safely.
struct Queue {
  std::mutex mutex;
  std::condition_variable ready;  // an item came
  std::condition_variable room;   // an item went
  std::deque<Item> items;
  std::size_t bytes = 0;
  bool closed = false;  // the handling ended: the reader stops
  bool reader_failed = false;  // no memory to queue what was read: nothing more comes

  bool Full(std::size_t more) const {
    return items.size() >= kQueueDepth || (!items.empty() && bytes + more > kQueueBytes);
  }
};

bool Last(ReadStatus status) { return status == ReadStatus::kEnd || status == ReadStatus::kBroken; }

void ReadInto(ByteSource* source, Queue* queue) {
  MessageReader reader(source);
  for (;;) {
    Item item;
    try {
      item.outcome = reader.Next(&item.body);
    } catch (const std::bad_alloc&) {
      item = Item{{ReadStatus::kBroken, Text(Msg::kNoMemory)}, ""};
    }
    bool last = Last(item.outcome.status);
    std::unique_lock<std::mutex> lock(queue->mutex);
    queue->room.wait(lock, [&] { return queue->closed || !queue->Full(item.body.size()); });
    if (queue->closed) return;
    queue->bytes += item.body.size();
    queue->items.push_back(std::move(item));
    queue->ready.notify_one();
    if (last) return;
  }
}

// The reading thread. What it cannot queue, for want of memory, ends the
// reading; the handling thread reads that as the end of the input. Its own
// share of the queue keeps the queue alive as long as it runs.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void ReadMessages(ByteSource* source, std::shared_ptr<Queue> queue) {
  try {
    ReadInto(source, queue.get());
  } catch (const std::exception&) {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->reader_failed = true;
    queue->ready.notify_one();
  }
}

// Waits for the next item, publishing what falls due meanwhile; false when
// the wait ended on a due document instead.
bool TakeItem(LspServer* server, Queue* queue, Item* item) {
  std::unique_lock<std::mutex> lock(queue->mutex);
  auto has_item = [&] { return !queue->items.empty() || queue->reader_failed; };
  std::optional<LspClock::time_point> due = server->NextDue();
  if (due) {
    if (!queue->ready.wait_until(lock, *due, has_item)) return false;
  } else {
    queue->ready.wait(lock, has_item);
  }
  if (queue->items.empty()) {
    *item = Item{{ReadStatus::kBroken, Text(Msg::kNoMemory)}, ""};
    return true;
  }
  *item = std::move(queue->items.front());
  queue->items.pop_front();
  queue->bytes -= item->body.size();
  queue->room.notify_one();
  return true;
}

// Handles one item; false when the run is over.
bool HandleItem(LspServer* server, Item item) {
  switch (item.outcome.status) {
    case ReadStatus::kMessage:
      server->Handle(std::move(item.body));
      return !server->Exited();
    case ReadStatus::kTooLarge:
      server->MessageSkipped(item.outcome.problem);
      return true;
    case ReadStatus::kBroken:
      server->ReadProblem(item.outcome.problem);
      return false;
    case ReadStatus::kEnd:
      return false;
  }
  return false;
}

int StatusAtEnd(const LspServer& server) {
  if (server.OutputFailed()) return kStatusNoExit;
  return server.Exited() ? server.ExitStatus() : kStatusNoExit;
}

// Handles what the reader queues until the run is over; whether the reader
// has ended.
bool HandleQueue(LspServer* server, Queue* queue) {
  bool reader_done = false;
  for (;;) {
    Item item;
    if (TakeItem(server, queue, &item)) {
      reader_done = Last(item.outcome.status);
      if (!HandleItem(server, std::move(item))) break;
    }
    server->PublishDue(LspClock::now());
    // No one hears the server any more.
    if (server->OutputFailed()) break;
  }
  return reader_done;
}

void CloseQueue(Queue* queue) {
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->closed = true;
  queue->room.notify_all();
}

}  // namespace

int RunLanguageServer(ByteSource* source, ByteSink* sink, ServerSetup setup, bool* output_failed) {
  LspServer server(sink, std::move(setup));
  auto queue = std::make_shared<Queue>();
  std::thread reader(ReadMessages, source, queue);
  bool reader_done = false;
  try {
    reader_done = HandleQueue(&server, queue.get());
  } catch (...) {
    // Out of memory in the handling: the run ends, its reader left behind.
    CloseQueue(queue.get());
    reader.detach();
    throw;
  }
  CloseQueue(queue.get());
  // A reader blocked in a read of an input still open cannot be joined:
  // the process ends around it.
  if (reader_done) {
    reader.join();
  } else {
    reader.detach();
  }
  *output_failed = server.OutputFailed();
  return StatusAtEnd(server);
}

int RunLanguageServerInline(ByteSource* source, ByteSink* sink, ServerSetup setup) {
  LspServer server(sink, std::move(setup));
  MessageReader reader(source);
  for (;;) {
    Item item;
    item.outcome = reader.Next(&item.body);
    bool more = HandleItem(&server, std::move(item));
    server.PublishDue(LspClock::time_point::max());
    if (!more) break;
  }
  return StatusAtEnd(server);
}
