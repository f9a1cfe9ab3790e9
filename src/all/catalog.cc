/*
 * Holds the program's wording in English and Japanese and turns a message id into finished text.
 * Two constant tables carry the texts: one for plain messages, one for counts whose English
 * changes with the number. A lookup uses the id as an index, picks the column of the language
 * asked for, and FillPlaceholders puts the caller's values in place of {1} to {9}. The language is
 * either passed in, by the functions ending in In, or read from one process-wide atomic that
 * SetLanguage changes. English is the starting language and also the fallback.
 */
#include "catalog.h"

#include <atomic>

// Rows must stand in the order of the Msg enumerators: lookups go by position and don't read the
// id a row carries, so a row put in the wrong place gives its neighbours each other's texts. A new
// message needs its enumerator and its row at the same position, before kCount, with both
// languages filled. Placeholder numbers belong to the values, not to the word order: kSharesReport
// has {1} before {2} in English and {2} before {1} in Japanese, and callers pass the same list for
// both.
const CatalogRow kCatalog[static_cast<std::size_t>(Msg::kCount)] = {
    {Msg::kUsage,
     "Usage: scencheck-all [OPTIONS] PATH...\n"
     "   or: scencheck-all --lsp\n"
     "Checks every scenario script in the PATHs as scencheck does and lists what it\n"
     "found, writing each script's report beside it as scencheck does.\n"
     "A PATH is a script or a folder, walked recursively; @FILE reads more PATHs\n"
     "from FILE, one a line (@- from standard input); a list may be empty.\n"
     "A PATH - is a script read from standard input, named by --stdin-filename.\n"
     "\n"
     "  -j, --jobs N       checks running at once (default: the number of cores;\n"
     "                     at most 4 a core: more would only wait for the cores)\n"
     "      --ext LIST     extensions of scripts in folders, comma-separated\n"
     "                     (default .txt; case is ignored)\n"
     "      --format FMT   gnu (PATH:LINE:COL: error: TEXT [SC3], the default),\n"
     "                     msvc (PATH(LINE,COL): error SC3: TEXT, for Visual\n"
     "                     Studio and the tag jumps of Windows editors), github\n"
     "                     (GitHub Actions workflow commands, and a table in\n"
     "                     $GITHUB_STEP_SUMMARY when it is set), jsonl or json\n"
     "                     (JSON Lines, one object a finding, the summary last)\n"
     "                     or sarif (one SARIF 2.1.0 log; the summary goes to\n"
     "                     standard error)\n"
     "  -o, --output-file FILE\n"
     "                     write the findings and the summary to FILE instead\n"
     "                     (with --diff: instead of standard error)\n"
     "      --statistics   a count of the lines of each code after the findings\n"
     "                     (gnu and github)\n"
     "      --exit-zero    exit status 0 for findings; 2 stays 2\n"
     "      --max-warnings N\n"
     "                     exit status 0 for at most N warnings and no error\n"
     "      --stdin-filename NAME\n"
     "                     the name of the script of the PATH -: it is listed\n"
     "                     and checked as NAME, and no report is written\n"
     "      --fix          mend the four faults in place: a full-width / or # at\n"
     "                     a line start, spaces before a #, blank lines before a\n"
     "                     command; then check the mended scripts again\n"
     "      --diff         write no script: show what --fix would change as a\n"
     "                     unified diff on standard output; the findings and the\n"
     "                     summary go to standard error\n"
     "      --no-reports   write, delete or lock no report beside the scripts:\n"
     "                     only list; with --fix only the mended scripts change\n"
     "  -0, --null         @FILE lists are NUL-separated, as git ls-files -z and\n"
     "                     find -print0 write them\n"
     "      --lsp          serve the language server protocol on standard input\n"
     "                     and output: an editor's open scripts are checked as\n"
     "                     they are typed; no report is written\n"
     "      --lang LANG    en or ja: the language of the messages (default: the\n"
     "                     user's language)\n"
     "  -h, --help         show this help and exit\n"
     "      --version      show the version and exit\n"
     "\n"
     "Exit status: 0 every script checked and no findings; 1 findings;\n"
     "2 a script or PATH not checked, a mend that failed, or a usage error.\n"
     "With --fix, 1 means findings are left after the mend.\n",
     "使い方: scencheck-all [オプション] PATH...\n"
     "   または: scencheck-all --lsp\n"
     "PATH の中のシナリオスクリプトをすべて scencheck と同じようにチェックして、\n"
     "指摘を一覧にします。各スクリプトのレポートは、scencheck と同じく\n"
     "スクリプトの隣に書きます。\n"
     "PATH はスクリプトかフォルダーです。フォルダーは中まですべてたどります。\n"
     "@FILE は FILE から PATH を一行に一つずつ読みます（@- なら標準入力から）。\n"
     "一覧は空でもかまいません。\n"
     "PATH が - なら標準入力からスクリプトを読みます（名前は --stdin-filename）。\n"
     "\n"
     "  -j, --jobs N       同時に実行するチェックの数。既定はコアの数、上限は\n"
     "                     コア一つにつき 4 です（それ以上はコアを待つだけです）\n"
     "      --ext LIST     フォルダーの中でスクリプトとみなす拡張子をコンマ区切りで\n"
     "                     指定します（既定: .txt。大文字と小文字は区別しません）\n"
     "      --format FMT   出力の形式。次のどれかです:\n"
     "                     gnu     PATH:LINE:COL: error: TEXT [SC3] の行（既定）\n"
     "                     msvc    PATH(LINE,COL): error SC3: TEXT の行。Visual\n"
     "                             Studio やエディターのタグジャンプが読む形です\n"
     "                     github  GitHub Actions のワークフローコマンド。\n"
     "                             $GITHUB_STEP_SUMMARY があればそこに表も書きます\n"
     "                     jsonl   JSON Lines。指摘一つにオブジェクト一つ、最後に集計\n"
     "                             （json も同じ形式です）\n"
     "                     sarif   SARIF 2.1.0 のログ一つ。集計は標準エラー出力へ\n"
     "  -o, --output-file FILE\n"
     "                     指摘と集計を FILE に書きます（--diff では標準エラー\n"
     "                     出力の代わりに）\n"
     "      --statistics   指摘のあとにコードごとの行数を書きます（gnu と github）\n"
     "      --exit-zero    指摘があっても終了コードを 0 にします。2 は 2 のまま\n"
     "      --max-warnings N\n"
     "                     エラーがなく警告が N 件以下なら終了コードを 0 にします\n"
     "      --stdin-filename NAME\n"
     "                     PATH の - で読むスクリプトの名前。NAME として一覧に\n"
     "                     載せてチェックします。レポートは書きません\n"
     "      --fix          四つの誤りをその場で修正します: 行頭の全角の ／ や ＃、\n"
     "                     # の前の半角スペース、コマンドの前の空白行。そのあと\n"
     "                     修正したスクリプトをもう一度チェックします\n"
     "      --diff         スクリプトは書き換えず、--fix で変わる内容を unified diff\n"
     "                     として標準出力に示します。指摘と集計は標準エラー出力へ\n"
     "      --no-reports   スクリプトの隣のレポートを書かず、消さず、ロックもせず、\n"
     "                     一覧だけにします。--fix では修正したスクリプトだけが\n"
     "                     変わります\n"
     "  -0, --null         @FILE の一覧を NUL 区切りで読みます。git ls-files -z や\n"
     "                     find -print0 が書く形です\n"
     "      --lsp          標準入出力で Language Server Protocol のサーバーになり、\n"
     "                     エディターで開いたスクリプトを入力のたびにチェックします。\n"
     "                     レポートは書きません\n"
     "      --lang LANG    メッセージの言語、en か ja（既定: ユーザーの言語）\n"
     "  -h, --help         このヘルプを表示して終了します\n"
     "      --version      バージョンを表示して終了します\n"
     "\n"
     "終了コード: 0 すべてチェックでき、指摘なし。1 指摘あり。\n"
     "2 チェックできなかったスクリプトや PATH がある、修正に失敗した、\n"
     "または使い方が正しくない。\n"
     "--fix では、1 は修正のあとにも指摘が残ったことを表します。\n"},
    {Msg::kUsageError,
     "{1} (see --help)",
     "{1}（--help を参照）"},
    {Msg::kNoPath,
     "no PATH given",
     "PATH が指定されていません"},
    {Msg::kUnknownOption,
     "unknown option '{1}'",
     "不明なオプション '{1}'"},
    {Msg::kNeedsNumber,
     "{1} needs a number",
     "{1} には数を指定してください"},
    {Msg::kNeedsJobCount,
     "{1} needs a number from 1 to 9999, not '{2}'",
     "{1} には '{2}' ではなく 1 から 9999 までの数を指定してください"},
    {Msg::kExtNeedsList,
     "--ext needs a list",
     "--ext には拡張子の一覧を指定してください"},
    {Msg::kExtNeedsOne,
     "--ext needs at least one extension",
     "--ext には拡張子を一つ以上指定してください"},
    {Msg::kFormatNeeds,
     "--format needs gnu, github, jsonl, msvc or sarif",
     "--format には gnu、github、jsonl、msvc、sarif のどれかを指定してください"},
    {Msg::kFormatNeedsNot,
     "--format needs gnu, github, jsonl, msvc or sarif, not '{1}'",
     "--format には '{1}' ではなく gnu、github、jsonl、msvc、sarif のどれかを指定してください"},
    {Msg::kSarifWithDiff,
     "--format sarif cannot be given with --diff without --output-file",
     "--format sarif は --output-file なしでは --diff と一緒に指定できません"},
    {Msg::kLangNeeds,
     "--lang needs en or ja",
     "--lang には en か ja を指定してください"},
    {Msg::kLangNeedsNot,
     "--lang needs en or ja, not '{1}'",
     "--lang には '{1}' ではなく en か ja を指定してください"},
    {Msg::kLspNoPath,
     "--lsp takes no PATH",
     "--lsp には PATH を指定できません"},
    {Msg::kLspNoFix,
     "--lsp cannot be given with --fix or --diff",
     "--lsp は --fix や --diff と一緒に指定できません"},
    {Msg::kListUnreadable,
     "cannot read @{1}: {2}",
     "@{1} を読めません: {2}"},
    {Msg::kListWrong,
     "@{1} {2}",
     "@{1}: {2}"},
    {Msg::kListNotUtf16,
     "is not valid UTF-16",
     "正しい UTF-16 ではありません"},
    {Msg::kListHoldsNul,
     "holds a NUL byte (give -0 for a NUL-separated list)",
     "NUL バイトを含みます。NUL 区切りの一覧なら -0 を指定してください"},
    {Msg::kListTooLong,
     "longer than {1} MiB",
     "{1} MiB を超えています"},
    {Msg::kNotAList,
     "not a regular file, FIFO or standard input",
     "通常のファイルでも FIFO でも標準入力でもありません"},
    {Msg::kNotAListWindows,
     "not a regular file, pipe or standard input",
     "通常のファイルでもパイプでも標準入力でもありません"},
    {Msg::kStdinNotOpen,
     "standard input is not open",
     "標準入力が開かれていません"},
    {Msg::kCannotWriteOutput,
     "cannot write the output",
     "出力を書き込めません"},
    {Msg::kStepSummaryUnwritable,
     "cannot write the step summary {1}: {2}",
     "ステップの概要 {1} を書き込めません: {2}"},
    {Msg::kNotEveryByte,
     "not every byte was written",
     "一部のバイトを書き込めませんでした"},
    {Msg::kStepSummaryHead,
     "| File | Line | Severity | Code | Message |",
     "| ファイル | 行 | 重大度 | コード | メッセージ |"},
    {Msg::kRowsLeftOut,
     "{1}: GitHub shows at most 1 MiB of a step's summary. The log lists them all.",
     "{1}: GitHub がステップの概要に表示するのは 1 MiB までです。"
     "ログにはすべて出ています。"},
    {Msg::kKeyPrompt,
     "Press any key to close.",
     "何かキーを押すと閉じます。"},
    {Msg::kNoSuchFile,
     "no such file or folder",
     "そのファイルやフォルダーはありません"},
    {Msg::kNotAFolderInPath,
     "a part of the path is not a folder",
     "パスの途中にフォルダーでないものがあります"},
    {Msg::kPermissionDenied,
     "permission denied",
     "アクセスが拒否されました"},
    {Msg::kTooManyLinks,
     "too many levels of symbolic links",
     "シンボリックリンクの階層が深すぎます"},
    {Msg::kNameTooLong,
     "the name is too long",
     "名前が長すぎます"},
    {Msg::kInUse,
     "in use by another program",
     "ほかのプログラムが使用中です"},
    {Msg::kWindowsError,
     "Windows error {1}",
     "Windows のエラー {1}"},
    {Msg::kCannotReadFolder,
     "cannot read the folder: {1}",
     "フォルダーを読めません: {1}"},
    {Msg::kCannotSearchFolder,
     "cannot search the folder: {1}",
     "フォルダーの中を見られません: {1}"},
    {Msg::kNotRegularFile,
     "not a regular file",
     "通常のファイルではありません"},
    {Msg::kNotFileOrFolder,
     "not a regular file or folder",
     "通常のファイルでもフォルダーでもありません"},
    {Msg::kNoScriptInFolder,
     "no script in this folder",
     "このフォルダーにはスクリプトがありません"},
    {Msg::kNameHoldsZero,
     "the name holds a zero byte",
     "名前に NUL バイトが含まれています"},
    {Msg::kNameNotInCodePage,
     "the name cannot be held by the code page",
     "名前をこのコードページで表せません"},
    {Msg::kNotChecked,
     "not checked: {1}",
     "チェックしていません: {1}"},
    {Msg::kIsStandardOutput,
     "it is the run's standard output",
     "この実行の標準出力です"},
    {Msg::kIsStandardError,
     "it is the run's standard error",
     "この実行の標準エラー出力です"},
    {Msg::kCannotBeOpened,
     "cannot be opened",
     "開けません"},
    {Msg::kReadError,
     "read error",
     "読み込みエラー"},
    {Msg::kReportPathTooLong,
     "the report path would be longer than 259 bytes",
     "レポートのパスが 259 バイトを超えます"},
    {Msg::kReportNotWritten,
     "the report {1} cannot be written: {2}; --no-reports checks without writing reports",
     "レポート {1} を書き込めません: {2}。--no-reports を付ければレポートを書かずにチェックします"},
    {Msg::kAndReportNotWritten,
     "{1}; the report {2} cannot be written: {3}; --no-reports checks without writing reports",
     "{1}。レポート {2} を書き込めません: {3}。--no-reports を付ければレポートを書かずにチェックします"},
    {Msg::kCannotBeOpenedBecause,
     "cannot be opened: {1}",
     "開けません: {1}"},
    {Msg::kReadErrorBecause,
     "read error: {1}",
     "読み込みエラー: {1}"},
    {Msg::kReportReadOnly,
     "it is read-only",
     "読み取り専用です"},
    {Msg::kReportHeld,
     "another run holds it",
     "ほかの実行が使用中です"},
    {Msg::kReportOtherNames,
     "it has other names (hard links), which emptying it would empty too",
     "ほかの名前（ハードリンク）があり、空にするとそちらも空になります"},
    {Msg::kReportReplaced,
     "another file took its place during the run",
     "実行中にほかのファイルに置き換わりました"},
    {Msg::kNoReasonGiven,
     "the system gave no reason",
     "システムは理由を示しませんでした"},
    {Msg::kNoSpace,
     "no space left on device",
     "ディスクの空き容量が足りません"},
    {Msg::kQuotaExceeded,
     "disk quota exceeded",
     "ディスクの割り当て量を使い切りました"},
    {Msg::kReadOnlyFileSystem,
     "read-only file system",
     "読み取り専用のファイルシステムです"},
    {Msg::kFileTooLarge,
     "the file would grow past the size allowed",
     "ファイルが許される大きさを超えます"},
    {Msg::kSkippedReport,
     "skipped: a check report, not a script",
     "飛ばしました: スクリプトではなくレポートです"},
    {Msg::kSharesReport,
     "shares one report, {1}, with {2}; only this check's report remains",
     "{2} とレポート {1} を共有しています。残るのはこのスクリプトのレポートだけです"},
    {Msg::kUtf8Bom,
     "starts with a UTF-8 byte-order mark: save it as Shift-JIS (ANSI), without one;"
     " its check cannot be trusted",
     "UTF-8 の BOM で始まっています: BOM なしの Shift-JIS（ANSI）で保存してください。"
     "チェックの結果は信頼できません"},
    {Msg::kLooksUtf8,
     "looks saved as UTF-8: save it as Shift-JIS (ANSI); its check cannot be trusted",
     "UTF-8 で保存されているようです: Shift-JIS（ANSI）で保存してください。チェックの結果は信頼できません"},
    {Msg::kNotShiftJis,
     "holds bytes that are not Shift-JIS, first on line {1}; its check cannot be trusted",
     "Shift-JIS でないバイトがあります（最初は {1} 行目）。チェックの結果は信頼できません"},
    // The summary's counts, each worded by kCountCatalog.
    {Msg::kSummary,
     "{1}, {2}, {3}, {4}",
     "{1}、{2}、{3}、{4}"},
    {Msg::kMendSummary,
     "{1}, {2}, {3}, {4}, {5}, {6}",
     "{1}、{2}、{3}、{4}、{5}、{6}"},
    {Msg::kNotMended,
     "not mended: {1}",
     "修正していません: {1}"},
    {Msg::kFaultNotMended,
     "not mended: {1} ({2})",
     "修正していません: {1}（{2}）"},
    {Msg::kInsideLongLine,
     "inside a line longer than 1022 bytes",
     "1022 バイトを超える行の中です"},
    {Msg::kBlankInLongLine,
     "the blank line before it is part of a longer line",
     "前の空白行が長い行の一部です"},
    {Msg::kBlankWithZero,
     "the blank line before it holds a zero byte",
     "前の空白行に NUL バイトが含まれています"},
    {Msg::kNotSavedShiftJis,
     "it is not saved as Shift-JIS (see the warning above)",
     "上の警告のとおり Shift-JIS で保存されていません"},
    {Msg::kChangedWhileMended,
     "the script changed while it was being mended",
     "修正の途中でスクリプトが変わりました"},
    {Msg::kFolderTakesNoFile,
     "its folder cannot take a new file: {1}",
     "フォルダーに新しいファイルを作れません: {1}"},
    {Msg::kCannotWriteNewFile,
     "cannot write the new file: {1}",
     "新しいファイルを書き込めません: {1}"},
    {Msg::kCannotReplace,
     "cannot put the mended script in its place: {1}",
     "修正したスクリプトを元の場所に置けません: {1}"},
    {Msg::kCannotReopen,
     "cannot be opened again: {1}",
     "もう一度開けません: {1}"},
    {Msg::kChangedWhileDiffed,
     "the script changed while its diff was made: that diff is cut short",
     "差分を作る途中でスクリプトが変わりました: その差分は途中までです"},
    {Msg::kSymbolicLink,
     "a symbolic link: a new file in its place would replace the link",
     "シンボリックリンクです: 新しいファイルを置くとリンクが置き換わります"},
    {Msg::kHardLinks,
     "it has {1} hard links: a new file in its place would split them",
     "ハードリンクが {1} 個あります: 新しいファイルを置くとリンクが分かれます"},
    {Msg::kReadOnly,
     "the script is read-only",
     "スクリプトは読み取り専用です"},
    {Msg::kAttributesUnreadable,
     "its extended attributes cannot be read: {1}",
     "拡張属性を読めません: {1}"},
    {Msg::kAttributeUnreadable,
     "its extended attribute {1} cannot be read: {2}",
     "拡張属性 {1} を読めません: {2}"},
    {Msg::kAttributeNotCopied,
     "its extended attribute {1} cannot be copied: {2}",
     "拡張属性 {1} をコピーできません: {2}"},
    {Msg::kCannotWriteScript,
     "the script cannot be written: {1}",
     "スクリプトに書き込めません: {1}"},
    {Msg::kOwnerNotKept,
     "its owner and group cannot be kept",
     "所有者とグループを保てません"},
    {Msg::kModeNotKept,
     "its permission bits cannot be kept",
     "アクセス許可のビットを保てません"},
    {Msg::kNotCp932,
     "this character cannot be saved as Shift-JIS (code page 932)",
     "この文字は Shift-JIS（コードページ 932）で保存できません"},
    {Msg::kNoConversion,
     "the text cannot be turned into Shift-JIS (code page 932) here: not checked",
     "ここではテキストを Shift-JIS（コードページ 932）に変換できません: チェックしていません"},
    {Msg::kRelatedBlank,
     "a blank line before the command",
     "コマンドの前の空白行"},
    {Msg::kFixAll,
     "Mend every fault scencheck-all --fix mends",
     "scencheck-all --fix と同じく誤りをすべて修正"},
    {Msg::kFixOne,
     "Mend: {1}",
     "修正: {1}"},
    // The characters code page 932 lacks that it holds as others: their fixes.
    {Msg::kFixTwin,
     "Replace {1} with {2}, which Shift-JIS can save",
     "{1} を Shift-JIS で保存できる {2} に置き換え"},
    {Msg::kFixAllTwins,
     "Replace every character like this with the one Shift-JIS can save",
     "このような文字をすべて Shift-JIS で保存できる文字に置き換え"},
    {Msg::kFixAllAndTwins,
     "Mend every fault scencheck-all --fix mends, and replace the characters Shift-JIS cannot save",
     "scencheck-all --fix と同じく誤りをすべて修正し、Shift-JIS で保存できない文字を置き換え"},
    {Msg::kNotJson,
     "a message that is not JSON was skipped",
     "JSON でないメッセージを飛ばしました"},
    {Msg::kNotObject,
     "a message that is not a JSON object",
     "JSON のオブジェクトでないメッセージです"},
    {Msg::kBadId,
     "a request id that is neither a number nor a string",
     "リクエストの id が数でも文字列でもありません"},
    {Msg::kNotInitialized,
     "the server is not initialized",
     "サーバーはまだ初期化されていません"},
    {Msg::kShutDown,
     "the server is shut down",
     "サーバーは終了処理に入っています"},
    {Msg::kInitializedTwice,
     "the server is initialized already",
     "サーバーはもう初期化されています"},
    {Msg::kNoMethod,
     "no such method: {1}",
     "そのメソッドはありません: {1}"},
    {Msg::kBadParams,
     "wrong params for {1}: {2}",
     "{1} の params が正しくありません: {2}"},
    {Msg::kFailedOn,
     "the server failed on {1}: {2}",
     "{1} の処理でサーバーが失敗しました: {2}"},
    {Msg::kFailedOnBare,
     "the server failed on {1}",
     "{1} の処理でサーバーが失敗しました"},
    {Msg::kAMessage,
     "a message",
     "メッセージ"},
    {Msg::kBadRange,
     "a change whose range ends before it starts: the document is no longer followed;"
     " close and open it again to have it checked: {1}",
     "範囲の終わりが始まりより前にある変更を受け取ったため、変更を追うのをやめました。"
     "文書を閉じて開き直すと、もう一度チェックします: {1}"},
    {Msg::kNotOpen,
     "a change to a document that is not open: {1}",
     "開かれていない文書への変更です: {1}"},
    {Msg::kTooManyChanges,
     "changes that would take far longer to follow than the text is long;"
     " close and open the document again to have it checked: {1}",
     "変更を反映するのに文書の長さに比べて時間がかかりすぎるため、変更を追うのをやめました。"
     "文書を閉じて開き直すと、もう一度チェックします: {1}"},
    {Msg::kParamsNotObject,
     "not an object",
     "オブジェクトではありません"},
    {Msg::kParamsNamedNotObject,
     "{1} is not an object",
     "{1} がオブジェクトではありません"},
    {Msg::kParamsMissing,
     "no {1}",
     "{1} がありません"},
    {Msg::kParamsNotString,
     "{1} is not a string",
     "{1} が文字列ではありません"},
    {Msg::kParamsNotUnsigned,
     "{1} is not a number from 0",
     "{1} が 0 以上の数ではありません"},
    {Msg::kParamsNotInteger,
     "{1} is not an integer",
     "{1} が整数ではありません"},
    {Msg::kParamsNotArray,
     "{1} is not an array",
     "{1} が配列ではありません"},
    {Msg::kParamsNonString,
     "{1} holds a non-string",
     "{1} に文字列でないものがあります"},
    {Msg::kHeaderTooLong,
     "a header longer than {1} bytes",
     "{1} バイトを超えるヘッダーです"},
    {Msg::kInputUnreadable,
     "standard input cannot be read",
     "標準入力を読めません"},
    {Msg::kEndInHeader,
     "the input ended inside a header",
     "ヘッダーの途中で入力が終わりました"},
    {Msg::kEndInMessage,
     "the input ended inside a message",
     "メッセージの途中で入力が終わりました"},
    {Msg::kNoContentLength,
     "a header without a valid Content-Length",
     "正しい Content-Length のないヘッダーです"},
    {Msg::kMessageTooLarge,
     "a message of {1} bytes, more than {2}, was skipped",
     "{1} バイトのメッセージは {2} バイトを超えるので飛ばしました"},
    {Msg::kNoMemory,
     "no memory for a message",
     "メッセージのためのメモリがありません"},
    // The mend's previews.
    {Msg::kFixWillNotWrite,
     "--fix will not write it: {1}",
     "--fix では書き込みません: {1}"},
    {Msg::kMisread,
     "the editor seems to have read this script in an encoding other than Shift-JIS: reopen it as"
     " Shift-JIS before you change it (VS Code: Reopen with Encoding, Japanese (Shift JIS);"
     " Neovim: :e ++enc=cp932; Emacs: C-x RET r cp932)",
     "エディターがこのスクリプトを Shift-JIS 以外のエンコーディングで読んだようです。書き直す前に"
     " Shift-JIS で開き直してください。VS Code ではエンコード付きで再度開く → Japanese (Shift JIS)、"
     "Neovim では :e ++enc=cp932、Emacs では C-x RET r cp932 です"},
    {Msg::kStopsAtEndOfText,
     "the check stops at this 0x1A byte, as scencheck's does: the text after it is not checked",
     "scencheck と同じく、チェックはこの 0x1A バイトで終わります。これより後のテキストはチェックしません"},
    {Msg::kMoreNotShown,
     "{1} not shown here (scencheck.maxDiagnostics is {2}); scencheck-all --no-reports \"{3}\""
     " lists every finding of the saved script",
     "{1} はここに表示していません（scencheck.maxDiagnostics は {2} です）。保存したスクリプトの指摘は"
     " scencheck-all --no-reports \"{3}\" ですべて一覧にできます"},
    {Msg::kMoreNotShownUnsaved,
     "{1} not shown here (scencheck.maxDiagnostics is {2}); save the script and check it with"
     " scencheck-all --no-reports to list every finding",
     "{1} はここに表示していません（scencheck.maxDiagnostics は {2} です）。すべての指摘を一覧にするには、"
     "スクリプトを保存して scencheck-all --no-reports でチェックしてください"},
    {Msg::kBadSetting,
     "the setting {1} is not a whole number from 0: it stays {2}",
     "設定 {1} が 0 以上の整数ではありません。{2} のままにします"},
    // The rules' words, for SARIF's rule help and the step summary.
    {Msg::kRuleSummaryEncoding,
     "the script does not look like Shift-JIS (code page 932)",
     "スクリプトが Shift-JIS（コードページ 932）に見えません"},
    {Msg::kRuleSummaryNotChecked,
     "the script or PATH could not be checked",
     "スクリプトまたは PATH をチェックできませんでした"},
    {Msg::kRuleSummarySkipped,
     "a check report was named as a script",
     "レポートがスクリプトとして指定されました"},
    {Msg::kRuleSummarySharesReport,
     "two scripts share one check report; only the last one remains",
     "2 つのスクリプトが 1 つのレポートを共有しています。残るのは後のほうだけです"},
    {Msg::kRuleSummaryNotMended,
     "--fix left a fault or a script as it was",
     "--fix が誤りまたはスクリプトをそのままにしました"},
    {Msg::kRuleSummaryMended,
     "--fix mended a fault",
     "--fix が誤りを修正しました"},
    {Msg::kRuleAboutCommentFullWidth,
     "A comment line begins with the full-width mark '／' (U+FF0F) where the half-width '/' belongs.",
     "コメント行の先頭の記号が、半角の '/' ではなく全角の '／'（U+FF0F）になっています。"},
    {Msg::kRuleAboutBlankBeforeCommand,
     "A blank line (empty, or half-width spaces only) lies directly before a command line; "
     "comment lines between them do not count.",
     "コマンド行の直前に空白行（空の行か半角スペースだけの行）があります。"
     "あいだのコメント行は数えません。"},
    {Msg::kRuleAboutCommandFullWidth,
     "A command line begins with the full-width mark '＃' (U+FF03) where the half-width '#' belongs.",
     "コマンド行の先頭の記号が、半角の '#' ではなく全角の '＃'（U+FF03）になっています。"},
    {Msg::kRuleAboutCommandNotAtStart,
     "Spaces stand before a command mark '#': a command begins in the line's first column.",
     "コマンド命令の '#' の前にスペースがあります。コマンドは行の先頭から始めます。"},
    {Msg::kRuleAboutEncoding,
     "The script does not look like Shift-JIS (code page 932): it starts with a UTF-8 byte-order mark, "
     "reads as UTF-8, or holds bytes that are no character of code page 932. Its check cannot be trusted.",
     "スクリプトが Shift-JIS（コードページ 932）に見えません。UTF-8 の BOM で始まっているか、"
     "UTF-8 として読めるか、コードページ 932 の文字でないバイトがあります。チェックの結果は信頼できません。"},
    {Msg::kRuleAboutNotChecked,
     "The script or PATH could not be checked: it is missing, cannot be read, or is no file or folder. "
     "The run's exit status is 2.",
     "スクリプトまたは PATH をチェックできませんでした。存在しないか、読めないか、"
     "ファイルでもフォルダーでもありません。終了コードは 2 になります。"},
    {Msg::kRuleAboutSkipped,
     "A check report (NAME_check.txt) was named as a script; it is not checked.",
     "レポート（NAME_check.txt）がスクリプトとして指定されました。チェックはしません。"},
    {Msg::kRuleAboutSharesReport,
     "Two scripts write one check report (ev01.txt and ev01.ks both write ev01_check.txt); "
     "only the last one's remains.",
     "2 つのスクリプトが 1 つのレポートに書き込みます（ev01.txt と ev01.ks はどちらも ev01_check.txt）。"
     "残るのは後のほうだけです。"},
    {Msg::kRuleAboutNotMended,
     "--fix left a fault or a whole script as it was: the fault is inside a long line, or the script "
     "could not be rewritten safely (read-only, linked, changed while mended, ...). The message says why.",
     "--fix が誤りまたはスクリプト全体をそのままにしました。誤りが長い行の中にあるか、"
     "スクリプトを安全に書き換えられません（読み取り専用、リンク、修正中の変更など）。理由はメッセージにあります。"},
    {Msg::kRuleAboutMended,
     "--fix mended this fault: the script no longer holds it, so the result is a pass, not a problem.",
     "--fix がこの誤りを修正しました。スクリプトにはもうないので、問題ではなく合格の結果です。"},
    {Msg::kRuleMendCommentFullWidth,
     "--fix writes '/' in its place; nothing else in the line changes.",
     "--fix はこれを '/' に書き換えます。行のほかの部分は変わりません。"},
    {Msg::kRuleMendBlankBeforeCommand,
     "--fix removes the blank lines before the command line, back to the last line that is neither blank "
     "nor a comment; comment lines stay where they are.",
     "--fix はコマンド行の前の空白行を、空白行でもコメント行でもない直前の行まで削除します。"
     "コメント行はそのままです。"},
    {Msg::kRuleMendCommandFullWidth,
     "--fix writes '#' in its place; nothing else in the line changes.",
     "--fix はこれを '#' に書き換えます。行のほかの部分は変わりません。"},
    {Msg::kRuleMendCommandNotAtStart,
     "--fix removes the spaces before the '#'.",
     "--fix は '#' の前のスペースを削除します。"},
    {Msg::kRuleMendEncoding,
     "--fix does not convert a script: save it as Shift-JIS (ANSI) in the editor, or convert it, "
     "and check it again.",
     "--fix はスクリプトを変換しません。エディターで Shift-JIS（ANSI）で保存するか変換してから、"
     "もう一度チェックしてください。"},
    {Msg::kRuleMendNotChecked,
     "Nothing to mend: name a script or folder that exists and can be read.",
     "修正するものはありません。存在して読めるスクリプトかフォルダーを指定してください。"},
    {Msg::kRuleMendSkipped,
     "Nothing to mend: leave the reports out of the names given.",
     "修正するものはありません。指定する名前からレポートを外してください。"},
    {Msg::kRuleMendSharesReport,
     "Nothing to mend: rename one of the scripts, or check with --no-reports.",
     "修正するものはありません。どちらかのスクリプトの名前を変えるか、--no-reports でチェックしてください。"},
    {Msg::kRuleMendNotMended,
     "Mend it in an editor, or remove the cause the message names and run --fix again.",
     "エディターで修正するか、メッセージにある原因を取り除いてから、もう一度 --fix を実行してください。"},
    {Msg::kRuleMendMended,
     "Nothing is left to do: review the change with git diff, or before the next run with --diff.",
     "することはありません。変更は git diff で、次からは実行前に --diff で確認できます。"},
    {Msg::kHelpMendHead,
     "How --fix mends it",
     "--fix による修正"},
    {Msg::kHelpExampleHead,
     "Example",
     "例"},
    {Msg::kHelpAfterFix,
     "After --fix:",
     "--fix の後:"},
    {Msg::kMendedResult,
     "mended: {1}",
     "修正しました: {1}"},
    {Msg::kSeverityError,
     "error",
     "エラー"},
    {Msg::kSeverityWarning,
     "warning",
     "警告"},
    {Msg::kSeverityNote,
     "note",
     "注記"},
    // The linter options.
    {Msg::kNeedsFileName,
     "{1} needs a file name",
     "{1} にはファイル名を指定してください"},
    {Msg::kNeedsWarningCount,
     "{1} needs a number from 0 up, not '{2}'",
     "{1} には '{2}' ではなく 0 以上の数を指定してください"},
    {Msg::kStdinTwice,
     "- for standard input can be given only once",
     "標準入力の - は一度しか指定できません"},
    {Msg::kStdinNeedsName,
     "- for standard input needs --stdin-filename NAME",
     "標準入力の - には --stdin-filename NAME を指定してください"},
    {Msg::kStdinNameWithoutDash,
     "--stdin-filename needs - among the PATHs",
     "--stdin-filename を指定するときは PATH に - を入れてください"},
    {Msg::kStdinTakenByList,
     "standard input cannot be both a script, -, and a list, @-",
     "標準入力をスクリプトの - と一覧の @- の両方には使えません"},
    {Msg::kStdinNoMend,
     "- for standard input cannot be given with --fix or --diff",
     "標準入力の - は --fix や --diff と一緒に指定できません"},
    {Msg::kStatisticsNotInFormat,
     "--statistics cannot be given with --format jsonl or sarif",
     "--statistics は --format jsonl や sarif と一緒に指定できません"},
    {Msg::kOutputFileUnwritable,
     "cannot write the output file {1}: {2}",
     "出力ファイル {1} を書き込めません: {2}"},
    {Msg::kIsOutputFile,
     "it is the run's output file",
     "この実行の出力ファイルです"},
    {Msg::kStatisticsEncoding,
     "not saved as Shift-JIS",
     "Shift-JIS で保存されていません"},
    {Msg::kStatisticsNotChecked,
     "not checked",
     "チェックできなかったもの"},
    {Msg::kStatisticsSkipped,
     "a report named as a script",
     "スクリプトとして指定されたレポート"},
    {Msg::kStatisticsSharesReport,
     "two scripts share one report",
     "レポートを共有する二つのスクリプト"},
    {Msg::kStatisticsNotMended,
     "not mended",
     "修正できなかったもの"},
    // A run that cannot go on.
    {Msg::kOutOfMemory,
     "out of memory: the run ends here",
     "メモリが足りません: ここで終了します"},
    {Msg::kCannotGoOn,
     "the run cannot go on: {1}",
     "続けられません: {1}"},
};

// Indexed by CountMsg, so this order must follow that enum, just as kCatalog follows Msg. The two
// enums are separate: kNotChecked and kRowsLeftOut exist in both, with different texts. English
// needs two forms even where they read the same, as in kWithFindings, because the choice looks at
// the number alone; Japanese needs one. Each text must hold {1}, or the number is lost. They are
// fragments without a closing stop, so that they can be joined inside a longer text such as
// kSummary.
const CountRow kCountCatalog[static_cast<std::size_t>(CountMsg::kCount)] = {
    {CountMsg::kScriptsChecked, "{1} script checked", "{1} scripts checked", "チェックしたスクリプト {1} 件"},
    {CountMsg::kScriptsMended, "{1} script mended", "{1} scripts mended", "修正したスクリプト {1} 件"},
    {CountMsg::kFaultsMended, "{1} fault mended", "{1} faults mended", "修正した誤り {1} 件"},
    {CountMsg::kWithFindings, "{1} with findings", "{1} with findings", "指摘のあるスクリプト {1} 件"},
    {CountMsg::kFindings, "{1} finding", "{1} findings", "指摘 {1} 件"},
    {CountMsg::kFindingsLeft, "{1} finding left", "{1} findings left", "残った指摘 {1} 件"},
    {CountMsg::kNotChecked, "{1} not checked", "{1} not checked", "チェックできなかったもの {1} 件"},
    {CountMsg::kRowsLeftOut, "{1} more row left out", "{1} more rows left out", "ほかの {1} 行は省きました"},
};

namespace {

// Written once before the threads start; atomic so that a late set (the
// language server's client locale) stays well defined.
std::atomic<Language> current_language{Language::kEnglish};

}  // namespace

// Relaxed order is enough because the value stands alone: no other data is published by this
// store, and the tables it chooses between are constant. The price is that a thread already
// running may go on seeing the former language for a short while. Code that needs several texts in
// one language for certain should read the language once and pass it to TextIn, SayIn and
// SayCountIn.
void SetLanguage(Language language) { current_language.store(language, std::memory_order_relaxed); }

// Gives a snapshot, not a lasting answer: two calls can differ if SetLanguage runs between them.
// Before the first SetLanguage it returns kEnglish.
Language CurrentLanguage() { return current_language.load(std::memory_order_relaxed); }

// Accepts exactly the two short names, compared byte by byte, so "JA", "ja_JP" and an empty name
// are refused; names of locales go to LanguageOfLocale, which is looser. The result goes only to
// the caller's variable: the process-wide language stays as it is until SetLanguage is called. The
// pointer is written through without a check, so it must point to a Language.
bool ParseLanguage(std::string_view name, Language* language) {
  // A further language needs a branch here and in LanguageOfLocale, a column in both tables, and a
  // case in TextIn and SayCountIn. Those two test only for Japanese, so a language added to the
  // enum alone would come out as English.
  if (name == "en") {
    *language = Language::kEnglish;
  } else if (name == "ja") {
    *language = Language::kJapanese;
  } else {
    // Leaves *language untouched, so a caller can put its default there first and keep it when the
    // name is refused. The return value is the only sign of the refusal; nothing is reported from
    // here.
    return false;
  }
  return true;
}

// Can't fail, unlike ParseLanguage: a locale this catalog has no texts for is an ordinary case and
// gets English. "ja", "ja_JP.UTF-8" and "ja-JP" give Japanese; "en_US", "fr_FR", "C" and an empty
// name give English.
Language LanguageOfLocale(std::string_view name) {
  // Only the first two bytes count, which is what lets the separator, region and encoding after
  // them take any form. The comparison minds case, so "JA" is English. substr cuts its length to
  // what is there and starts at 0, so a name of one byte or none is compared as it is and doesn't
  // throw.
  return name.substr(0, 2) == "ja" ? Language::kJapanese : Language::kEnglish;
}

// The one place where a Msg becomes a row; Text, SayIn and Say all come through here. It returns
// the raw pattern with its placeholders still in it, so it suits texts without any, such as
// kUsage, while the others need SayIn. The pointer leads to a string literal: it stays valid for
// the whole run, and the caller must not free it.
const char* TextIn(Language language, Msg id) {
  // No range check: id must be a real message. Msg::kCount is the size of the table, so using it
  // as an id would read one row past the end.
  const CatalogRow& row = kCatalog[static_cast<std::size_t>(id)];
  // The test is for Japanese rather than for English, which makes English the answer for every
  // other value of Language.
  return language == Language::kJapanese ? row.japanese : row.english;
}

// Reads the language afresh at each call, so a pointer kept from before a SetLanguage still leads
// to the text in the former language. Ask again rather than store the result if the language may
// change.
const char* Text(Msg id) { return TextIn(CurrentLanguage(), id); }

// Replaces {1} to {9} with the values, counted from 1, in a single pass from left to right. For
// kNeedsJobCount with "--jobs" and "0" it gives "--jobs needs a number from 1 to 9999, not '0'". A
// value may be used more than once, and one the pattern doesn't name is dropped without a word.
// Text that is no placeholder is copied unchanged, and there is no escape sign: a pattern can't
// show a literal {1} when a first value is given. The result is a new string that doesn't refer to
// the arguments.
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  // Only a first guess at the size: it spares regrowth for the pattern's own text, and the string
  // still grows by itself when the values are longer than the placeholders they replace.
  out.reserve(pattern.size());
  // The index walks the pattern, not the output, so text that came from a value is not scanned
  // again. A file name that itself holds "{2}" therefore appears as written, and is not swapped
  // for the second value. Replacing inside the output, one number after another, would lose this.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The length test must come before the reads at i + 1 and i + 2, since a string_view need not
    // end in a zero byte. It is written as i + 2 < size, because size - 2 would wrap round for a
    // pattern shorter than two bytes. Exactly one digit from 1 to 9 fits between the braces:
    // "{0}", "{10}" and "{x}" are plain text. A message that needed a tenth value would need a
    // change here.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      // Turns the digit into an index from 0: '1' gives 0 and '9' gives 8. The test above has
      // already kept out '0', which would give -1 and, as a size_t, a huge number.
      auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
      // A placeholder without a value is not an error: control falls to the plain copy below, and
      // "{2}" with a single value stays in the text as "{2}". A mismatch between a pattern and its
      // caller thus shows in the message instead of reading past the list.
      if (n < values.size()) {
        // An initializer_list has no operator[], hence the pointer from begin(). The whole view is
        // appended by its length, so a zero byte inside a value doesn't cut it short.
        out += values.begin()[n];
        // Two steps here and one from the loop's ++i pass over the three bytes of the placeholder.
        // With "{1}: x" the match is at 0, i becomes 2, and the next round starts at 3, on the
        // colon. The continue then keeps the opening brace from being copied as well.
        i += 2;
        continue;
      }
    }
    // Copies one byte, not one character. An opening brace that began no usable placeholder comes
    // through here too, and its digit and closing brace follow in the next two rounds. Copying
    // bytes keeps a multibyte Japanese character whole, as its bytes go out in the same order; in
    // UTF-8 none of them can be mistaken for a brace or a digit, since they are all 0x80 or above.
    out += pattern[i];
  }
  return out;
}

// For a caller that has to fix the language itself, whatever the process-wide one is at that
// moment. The values go in as they are, without translation: one that is itself a message, such as
// the reason in kNotChecked, must have been worded in the same language beforehand.
std::string SayIn(Language language, Msg id, std::initializer_list<std::string_view> values) {
  // The pattern becomes a string_view here, its length found from the literal's closing zero byte.
  // The values are views as well, so the strings behind them must live until this call returns,
  // but no longer.
  return FillPlaceholders(TextIn(language, id), values);
}

// Reads the language once for the whole pattern, so a SetLanguage on another thread can't mix two
// languages within it. Nested calls read it separately: in Say(id, {Say(other, {})}) the inner and
// the outer text could differ if the language changed between them. An empty list of values is
// allowed and leaves the placeholders standing.
std::string Say(Msg id, std::initializer_list<std::string_view> values) {
  return SayIn(CurrentLanguage(), id, values);
}

// Words a number together with its noun, so that callers needn't choose the plural. With
// kFindings, 1 gives "1 finding" and 2 gives "2 findings"; in Japanese the same pattern serves
// both. The result can go as a value into SayIn, which is how the four parts of kSummary come
// together; use the same language for both.
std::string SayCountIn(Language language, CountMsg id, unsigned long long n) {
  // As with TextIn, the id is not checked: CountMsg::kCount is no row, and using it would read
  // past the table.
  const CountRow& row = kCountCatalog[static_cast<std::size_t>(id)];
  // Groups from the right: Japanese is settled first, and n is looked at only for the English
  // forms. Just 1 takes the singular, so zero reads "0 findings". A language with more plural
  // forms than these two would need more than another column: its rule would have to go here.
  const char* pattern = language == Language::kJapanese ? row.japanese : n == 1 ? row.english_one : row.english_other;
  // The temporary string from to_string lives until the end of this full expression, so the view
  // of it in the list stays valid while FillPlaceholders runs. Don't move the list into a named
  // variable without keeping the string too, or the view would dangle. The digits are plain, with
  // no thousands separators: 1234 stays "1234" in both languages.
  return FillPlaceholders(pattern, {std::to_string(n)});
}

// Each call reads the language anew, so parts worded by several calls and then joined agree only
// if it doesn't change in between. Where that can happen, take CurrentLanguage once and use
// SayCountIn for every part.
std::string SayCount(CountMsg id, unsigned long long n) { return SayCountIn(CurrentLanguage(), id, n); }
