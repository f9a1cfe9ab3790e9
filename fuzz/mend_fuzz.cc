// Fuzzes the mend on any bytes. The check of the mended script (the tests'
// own model of it) must find exactly the faults the mend lists as left,
// kind by kind; a second mend must change nothing. Short reads of a size
// that moves with the input put the readers' block boundaries inside CR LF
// pairs and pieces; for a third of the inputs the script cannot be read
// past a point, and the mend must say so rather than hand out a part.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mend.h"
#include "script_model.h"

namespace {

struct Source {
  const std::string* bytes;
  std::size_t chunk;
  std::size_t fail_at;
  std::size_t pos;
};

long Read(void* source, char* buffer, std::size_t size) {
  auto* s = static_cast<Source*>(source);
  if (s->pos >= s->fail_at) return -1;
  std::size_t n = std::min({size, s->chunk, s->bytes->size() - s->pos, s->fail_at - s->pos});
  std::memcpy(buffer, s->bytes->data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

bool Skip(void* source, unsigned long long offset) {
  auto* s = static_cast<Source*>(source);
  if (offset > s->bytes->size()) return false;
  s->pos = static_cast<std::size_t>(offset);
  return true;
}

class Collect : public MendSink {
 public:
  bool Write(std::string_view bytes) override {
    out.append(bytes.data(), bytes.size());
    return true;
  }
  bool Remove(std::string_view /*line*/) override { return true; }
  void Mark(const MarkEdit& /*edit*/) override {}
  std::string out;
};

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "mend_fuzz: %s\n", what);
  std::abort();
}

// Mends bytes; false when the source failed.
bool Mend(const std::string& bytes, std::size_t chunk, std::size_t fail_at, MendPlan* plan,
          std::string* out) {
  Source source{&bytes, chunk, fail_at, 0};
  MendSource from{Read, Skip, &source};
  Collect sink;
  bool ok = PlanMend(from, plan) && ApplyMend(from, *plan, &sink);
  *out = sink.out;
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  const std::size_t chunk = 1 + size % 97;
  MendPlan plan;
  std::string mended;
  if (size > 0 && data[0] % 3 == 0) {
    // Cut short: whatever the mend wrote, it reports the failure.
    Require(!Mend(script, chunk, data[size - 1] % (size + 1), &plan, &mended) ||
                data[size - 1] % (size + 1) == size,
            "a read error went unseen");
    return 0;
  }
  Require(Mend(script, chunk, std::string::npos, &plan, &mended), "the mend failed");
  int left[4] = {};
  for (const MendNote& note : plan.notes) {
    if (note.left != MendLeft::kMended) ++left[static_cast<int>(note.fault)];
  }
  int found[4] = {};
  for (const ModelFault& f : ModelScript(mended).faults) ++found[static_cast<int>(f.fault)];
  Require(std::equal(left, left + 4, found), "the mended script has faults not listed as left");
  Require(plan.Changes() == (mended != script), "a change without a plan, or a plan without one");
  MendPlan again;
  std::string twice;
  Require(Mend(mended, chunk, std::string::npos, &again, &twice), "the second mend failed");
  Require(!again.Changes() && twice == mended, "a second mend changed the script");
  return 0;
}
