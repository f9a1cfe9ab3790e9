#include "output_writer.h"

#include "file_uri.h"
#include "github_output.h"
#include "gnu_output.h"
#include "json_output.h"
#include "msvc_output.h"
#include "output_files.h"

namespace {

// The folder the run is in, "" when it cannot be told: the tools' paths
// are made relative to it.
std::string FolderOrNone() {
  std::string folder;
  if (!CurrentFolder(&folder)) folder.clear();
  return folder;
}

// The record with its path as the tools place it.
struct ToolRecord {
  ToolRecord(const Record& given, const std::string& folder)
      : path(ToolPath(given.path, kNativePathStyle, folder)), record(given) {
    record.path = path;
  }
  ToolRecord(const ToolRecord&) = delete;
  ToolRecord& operator=(const ToolRecord&) = delete;
  std::string path;
  Record record;
};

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
  explicit GithubWriter(const WriterSetup& setup) : LineWriter(setup), folder_(FolderOrNone()) {}
  void Put(const Record& record) override { *setup_.lines += GithubCommand(ToolRecord(record, folder_).record); }

 private:
  std::string folder_;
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
    folder_ = FolderOrNone();
    *setup_.lines += SarifHead(setup_.version, folder_);
  }
  void Put(const Record& record) override {
    const ToolRecord tool(record, folder_);
    *setup_.lines += SarifResult(tool.record, first_, fingerprints_.Next(tool.record));
    first_ = false;
  }
  void Summary(const Totals& totals) override { *setup_.watched += SummaryLine(totals, setup_.mend_summary); }
  void Tail() override { *setup_.lines += SarifTail(); }

 private:
  WriterSetup setup_;
  std::string folder_;
  SarifFingerprints fingerprints_;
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
