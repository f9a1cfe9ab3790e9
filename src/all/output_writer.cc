#include "output_writer.h"

#include "github_output.h"
#include "gnu_output.h"
#include "json_output.h"
#include "msvc_output.h"
#include "output_files.h"

namespace {

// The human formats: a line a record, the summary line last.
class LineWriter : public OutputWriter {
 public:
  void Summary(const Totals& totals) override { *setup_.lines += SummaryLine(totals, setup_.mend_summary); }

 protected:
  explicit LineWriter(const WriterSetup& setup) : setup_(setup) {}
  WriterSetup setup_;
};

class GnuWriter : public LineWriter {
 public:
  explicit GnuWriter(const WriterSetup& setup) : LineWriter(setup) {}
  void Put(const Record& record) override { *setup_.lines += GnuLine(record); }
};

class MsvcWriter : public LineWriter {
 public:
  explicit MsvcWriter(const WriterSetup& setup) : LineWriter(setup) {}
  void Put(const Record& record) override { *setup_.lines += MsvcLine(record); }
};

class GithubWriter : public LineWriter {
 public:
  explicit GithubWriter(const WriterSetup& setup) : LineWriter(setup) {}
  void Put(const Record& record) override { *setup_.lines += GithubCommand(record); }
};

// --format json: JSON Lines, one object a record and the counts last.
class JsonWriter : public OutputWriter {
 public:
  explicit JsonWriter(const WriterSetup& setup) : setup_(setup) {}
  void Put(const Record& record) override { *setup_.lines += JsonRecord(record); }
  void Summary(const Totals& totals) override { *setup_.lines += JsonSummary(totals); }

 private:
  WriterSetup setup_;
};

// --format sarif: one SARIF log, its results written as they come. The
// log is the stream alone, for a file or an upload; a person watching the
// run still sees the summary line.
class SarifWriter : public OutputWriter {
 public:
  explicit SarifWriter(const WriterSetup& setup) : setup_(setup) {}
  void Head() override {
    std::string folder;
    if (!CurrentFolder(&folder)) folder.clear();
    *setup_.lines += SarifHead(setup_.version, folder);
  }
  void Put(const Record& record) override {
    *setup_.lines += SarifResult(record, first_);
    first_ = false;
  }
  void Summary(const Totals& totals) override { *setup_.watched += SummaryLine(totals, setup_.mend_summary); }
  void Tail() override { *setup_.lines += SarifTail(); }

 private:
  WriterSetup setup_;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<OutputWriter> MakeOutputWriter(OutputFormat format, const WriterSetup& setup) {
  switch (format) {
    case OutputFormat::kGnu: break;
    case OutputFormat::kGithub: return std::make_unique<GithubWriter>(setup);
    case OutputFormat::kJson: return std::make_unique<JsonWriter>(setup);
    case OutputFormat::kMsvc: return std::make_unique<MsvcWriter>(setup);
    case OutputFormat::kSarif: return std::make_unique<SarifWriter>(setup);
  }
  return std::make_unique<GnuWriter>(setup);
}
