// Every text of scencheck-all's own, English and Japanese side by side, and
// the language a run shows them in. The four fault texts and the reports
// are scencheck's and stay as they are.
#ifndef SCENCHECK_ALL_CATALOG_H_
#define SCENCHECK_ALL_CATALOG_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

enum class Language { kEnglish, kJapanese };

enum class Msg {
  kUsage,
  kUsageError,
  kNoPath,
  kUnknownOption,
  kNeedsNumber,
  kNeedsJobCount,
  kExtNeedsList,
  kExtNeedsOne,
  kFormatNeeds,
  kFormatNeedsNot,
  kSarifWithDiff,
  kLangNeeds,
  kLangNeedsNot,
  kLspNoPath,
  kLspNoFix,
  kListUnreadable,
  kListWrong,
  kListNotUtf16,
  kListHoldsNul,
  kListTooLong,
  kNotAList,
  kNotAListWindows,
  kStdinNotOpen,
  kCannotWriteOutput,
  kStepSummaryUnwritable,
  kNotEveryByte,
  kStepSummaryHead,
  kRowsLeftOut,
  kKeyPrompt,
  kNoSuchFile,
  kNotAFolderInPath,
  kPermissionDenied,
  kTooManyLinks,
  kNameTooLong,
  kInUse,
  kWindowsError,
  kCannotReadFolder,
  kCannotSearchFolder,
  kNotRegularFile,
  kNotFileOrFolder,
  kNoScriptInFolder,
  kNameHoldsZero,
  kNameNotInCodePage,
  kNotChecked,
  // The run's outputs and the files it opens as scripts.
  kIsStandardOutput,
  kIsStandardError,
  kCannotBeOpened,
  kReadError,
  kReportPathTooLong,
  kReportNotWritten,
  kAndReportNotWritten,
  kCannotBeOpenedBecause,
  kReadErrorBecause,
  kReportReadOnly,
  kReportHeld,
  kReportOtherNames,
  kReportReplaced,
  kNoReasonGiven,
  kNoSpace,
  kQuotaExceeded,
  kReadOnlyFileSystem,
  kFileTooLarge,
  kSkippedReport,
  kSharesReport,
  kUtf8Bom,
  kLooksUtf8,
  kNotShiftJis,
  kSummary,
  kMendSummary,
  kNotMended,
  kFaultNotMended,
  kInsideLongLine,
  kBlankInLongLine,
  kBlankWithZero,
  kNotSavedShiftJis,
  kChangedWhileMended,
  kFolderTakesNoFile,
  kCannotWriteNewFile,
  kCannotReplace,
  kCannotReopen,
  kChangedWhileDiffed,
  kSymbolicLink,
  kHardLinks,
  kReadOnly,
  kAttributesUnreadable,
  kAttributeUnreadable,
  kAttributeNotCopied,
  kCannotWriteScript,
  kOwnerNotKept,
  kModeNotKept,
  kNotCp932,
  kNoConversion,
  kRelatedBlank,
  kFixAll,
  kFixOne,
  // The characters code page 932 lacks that it holds as others: their fixes.
  kFixTwin,
  kFixAllTwins,
  kFixAllAndTwins,
  kNotJson,
  kNotObject,
  kBadId,
  kNotInitialized,
  kShutDown,
  kInitializedTwice,
  kNoMethod,
  kBadParams,
  kFailedOn,
  kFailedOnBare,
  kAMessage,
  kBadRange,
  kNotOpen,
  kTooManyChanges,
  kParamsNotObject,
  kParamsNamedNotObject,
  kParamsMissing,
  kParamsNotString,
  kParamsNotUnsigned,
  kParamsNotInteger,
  kParamsNotArray,
  kParamsNonString,
  kHeaderTooLong,
  kInputUnreadable,
  kEndInHeader,
  kEndInMessage,
  kNoContentLength,
  kMessageTooLarge,
  kNoMemory,
  kFixWillNotWrite,
  // The language server's words of a document as a whole, and its setting.
  kMisread,
  kStopsAtEndOfText,
  kMoreNotShown,
  kMoreNotShownUnsaved,
  kBadSetting,
  // The rules' words, for SARIF's rule help and the step summary.
  kRuleSummaryEncoding,
  kRuleSummaryNotChecked,
  kRuleSummarySkipped,
  kRuleSummarySharesReport,
  kRuleSummaryNotMended,
  kRuleSummaryMended,
  kRuleAboutCommentFullWidth,
  kRuleAboutBlankBeforeCommand,
  kRuleAboutCommandFullWidth,
  kRuleAboutCommandNotAtStart,
  kRuleAboutEncoding,
  kRuleAboutNotChecked,
  kRuleAboutSkipped,
  kRuleAboutSharesReport,
  kRuleAboutNotMended,
  kRuleAboutMended,
  kRuleMendCommentFullWidth,
  kRuleMendBlankBeforeCommand,
  kRuleMendCommandFullWidth,
  kRuleMendCommandNotAtStart,
  kRuleMendEncoding,
  kRuleMendNotChecked,
  kRuleMendSkipped,
  kRuleMendSharesReport,
  kRuleMendNotMended,
  kRuleMendMended,
  kHelpMendHead,
  kHelpExampleHead,
  kHelpAfterFix,
  kMendedResult,
  kSeverityError,
  kSeverityWarning,
  kSeverityNote,
  // The linter options: --output-file, --max-warnings, -, --statistics.
  kNeedsFileName,
  kNeedsWarningCount,
  kStdinTwice,
  kStdinNeedsName,
  kStdinNameWithoutDash,
  kStdinTakenByList,
  kStdinNoMend,
  kStatisticsNotInFormat,
  kOutputFileUnwritable,
  kIsOutputFile,
  kStatisticsEncoding,
  kStatisticsNotChecked,
  kStatisticsSkipped,
  kStatisticsSharesReport,
  kStatisticsNotMended,
  // A run that cannot go on.
  kOutOfMemory,
  kCannotGoOn,
  kCount
};

// One message in both languages. {1}..{9} stand for values.
struct CatalogRow {
  Msg id;
  const char* english;
  const char* japanese;
};

// The rows, one a message, in the order of Msg.
extern const CatalogRow kCatalog[static_cast<std::size_t>(Msg::kCount)];

// A count in words, its number {1}: English says one thing and more than
// one apart, Japanese counts both with 件.
enum class CountMsg {
  kScriptsChecked,
  kScriptsMended,
  kFaultsMended,
  kWithFindings,
  kFindings,
  kFindingsLeft,
  kNotChecked,
  kRowsLeftOut,
  kCount
};

struct CountRow {
  CountMsg id;
  const char* english_one;    // for a count of 1
  const char* english_other;  // for 0 and more than 1
  const char* japanese;
};

// The rows, one a count, in the order of CountMsg.
extern const CountRow kCountCatalog[static_cast<std::size_t>(CountMsg::kCount)];

// The language of every text from here on. Set before any thread starts;
// English until then.
void SetLanguage(Language language);
Language CurrentLanguage();

// "en" or "ja", as --lang takes it.
bool ParseLanguage(std::string_view name, Language* language);
// A POSIX locale name or an LSP client's locale: Japanese when it starts
// with "ja".
Language LanguageOfLocale(std::string_view name);

// A message without values, in the current language.
const char* Text(Msg id);
// A message with its {N} filled by values[N-1]. The values are data: they
// are put in as they are and never read for placeholders themselves.
std::string Say(Msg id, std::initializer_list<std::string_view> values);
// The same in a language given.
const char* TextIn(Language language, Msg id);
std::string SayIn(Language language, Msg id, std::initializer_list<std::string_view> values);
// A count's words for n, in the current language or a language given.
std::string SayCount(CountMsg id, unsigned long long n);
std::string SayCountIn(Language language, CountMsg id, unsigned long long n);
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values);

#endif  // SCENCHECK_ALL_CATALOG_H_
