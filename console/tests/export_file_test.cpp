// The exports' writers on their own: the JSON written as it goes, laid out
// and numbered as a dumped tree is; the export file, which replaces its
// target only when committed and never leaves a file of its own behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/app.h"
#include "app/export_file.h"
#include "app/json_out.h"

namespace {

namespace fs = std::filesystem;
using app::ExportFile;
using app::JsonOut;
using nlohmann::ordered_json;

// A tree written through JsonOut, value by value.
void emit(JsonOut& out, const ordered_json& value) {
  // Recursion follows the tree: each container opened here is closed in the same call, so the
  // calls nest as the output does and nothing is left open for finish(). A key goes out just
  // before its member, and a number, text or truth value ends the descent.
  if (value.is_object()) {
    out.object();
    for (const auto& [key, member] : value.items()) {
      out.key(key);
      emit(out, member);
    }
    out.end();
  } else if (value.is_array()) {
    out.array();
    for (const ordered_json& element : value) emit(out, element);
    out.end();
  } else if (value.is_string()) {
    out.value(value.get<std::string>());
  } else if (value.is_boolean()) {
    out.value(value.get<bool>());
  } else if (value.is_number_integer()) {
    // The parser holds a non-negative whole number as unsigned, and is_number_integer() is true of
    // that too, so 1000000 comes here, while 8.0 is a float and keeps its point in the next
    // branch.
    out.value(value.get<long long>());
  } else if (value.is_number_float()) {
    out.value(value.get<double>());
  } else {
    out.null();
  }
}

std::string written(const ordered_json& value) {
  std::ostringstream text;
  JsonOut out(text);
  emit(out, value);
  // The text is taken only after finish(), which adds the line end that the expected texts below
  // carry.
  out.finish();
  return text.str();
}

TEST(JsonOut, LaysOutDocumentsAsATwoBlankDumpDoes) {
  for (const char* document : {
           R"({})", R"([])", R"({"a": {}, "b": [], "c": [{}, [], [[]]]})",
           R"({"program": "x", "complete": false, "rows cut at": 1000000, "data": [{"name": "Q", "value": 8.0}]})",
           R"([1, -2, 0.5, true, false, null, "text", {"nested": [1, [2, [3]]]}])",
           R"({"quote \" backslash \\ controls \b\f\n\r\t \u0001 \u001f del \u007f": "é ü \u00a0 𝄞"})",
       }) {
    SCOPED_TRACE(document);
    // ordered_json keeps members in the order of the document, so emit() and dump() walk them
    // alike; a sorted tree would not show whether the written order is kept.
    ordered_json tree = ordered_json::parse(document);
    // dump(2) indents by two blanks and puts no line end after the document, hence the one added
    // here.
    EXPECT_EQ(written(tree), tree.dump(2) + "\n");
  }
}

TEST(JsonOut, AnInlineContainerKeepsItsValuesOnOneLine) {
  std::ostringstream text;
  JsonOut out(text);
  out.object();
  out.key("rows");
  out.array();
  out.object(JsonOut::Inline);
  out.key("set");
  out.value(2);
  out.key("values");
  out.array();  // inside an inline container: inline too
  out.value(1.5);
  out.value(false);
  out.end();
  out.key("none");
  out.object();
  out.end();
  // Closes the inline object, not the array around it: from here the layout breaks lines again, so
  // the empty array that follows stands on a line of its own.
  out.end();
  out.array(JsonOut::Inline);
  out.end();
  out.end();
  out.end();
  out.finish();
  EXPECT_EQ(text.str(), "{\n  \"rows\": [\n    {\"set\": 2, \"values\": [1.5, false], \"none\": {}},\n    []\n  ]\n}\n");
}

TEST(JsonOut, NumbersAsDumpsWriteThemAndReadBackTheSame) {
  const double kInf = std::numeric_limits<double>::infinity();
  // Among these are the ends of the double range: 5e-324 is the smallest subnormal,
  // 2.2250738585072014e-308 the smallest normal and 1.7976931348623157e308 the largest value. The
  // comparison is of texts, so -0.0 must keep its sign, which a comparison of numbers would not
  // notice.
  for (double v : {0.0, -0.0, 1.0, 20.0, -2.5, 0.1, 1e15, 1e16, 123456789012345.0, 1234567890123456.0, 0.001, 0.0001,
                   0.00001, 1.5e-5, 1e21, 1e38, 3.4028234663852886e38, 5e-324, 2.2250738585072014e-308,
                   1.7976931348623157e308, -1e-7, 9.999999999999999e14}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(written(ordered_json(v)), ordered_json(v).dump() + "\n");
  }
  // JSON has no form for a NaN or an infinity; the library dumps them as null, and the writer must
  // do the same.
  for (double v : {std::nan(""), kInf, -kInf}) EXPECT_EQ(written(ordered_json(v)), "null\n");

  // Any double and any single read back as themselves; a single's text is
  // the value of its shortest decimal, as the exports have always given it.
  std::mt19937_64 random(20240611);
  // Bound: 20,000 draws.
  for (int i = 0; i < 20000; ++i) {
    // Random bits, not random values, reach every exponent, subnormals included. Some patterns are
    // NaNs or infinities, so each value is tested with isfinite first. The fixed seed makes a
    // failure repeat.
    std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    float f;
    // The low half of the same draw serves as the single, so one draw tests both widths.
    std::uint32_t low = static_cast<std::uint32_t>(bits);
    std::memcpy(&f, &low, sizeof f);
    if (std::isfinite(d)) {
      std::string text = written(ordered_json(d));
      ASSERT_EQ(ordered_json::parse(text).get<double>(), d) << text;
    }
    if (std::isfinite(f)) {
      std::ostringstream text;
      JsonOut out(text);
      out.value(f);
      out.finish();
      // The expected value is not the single widened to double: 0.1f widened is
      // 0.10000000149011612, but its shortest decimal, 0.1, is what must be read back.
      ASSERT_EQ(ordered_json::parse(text.str()).get<double>(), std::stod(app::shortest(f))) << text.str();
    }
  }
}

TEST(JsonOut, TextsThatAreNotUtf8AreEscapedAsTheMessagesShowThem) {
  struct Case {
    // Two escapes follow one another when a text is not UTF-8: the message form first, then JSON's
    // own, which doubles each backslash. The byte ff becomes the four characters \xff and is
    // written as \\xff; a backslash in such a text is doubled twice and ends as four.
    std::string text, json;
  } cases[] = {
      {"SI", "\"SI\""},
      {"\xff\xfe", R"("\\xff\\xfe")"},
      {"caf\xc3\xa9 \xff", R"("caf\\u00e9 \\xff")"},  // one bad byte: the whole text as a message shows it
      {"a\\b \xc0\xaf", R"("a\\\\b \\xc0\\xaf")"},     // an overlong form is not UTF-8
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},               // valid UTF-8 stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::ostringstream text;
    JsonOut out(text);
    out.value(c.text);
    out.finish();
    EXPECT_EQ(text.str(), c.json + "\n");
    // The parser refuses bytes that are not UTF-8, so this also shows that no bad byte got
    // through.
    EXPECT_TRUE(ordered_json::accept(text.str()));
  }
}

// A directory of the test's own, empty at the start.
fs::path fresh_dir(const std::string& name) {
  fs::path dir = fs::path(CONSOLE_TEST_TMP) / name;
  // Files left by an earlier run would upset the tests that list the directory's names.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string read(const fs::path& path) {
  // A file that cannot be opened reads as an empty text, so a missing target shows up as a
  // mismatch with the text expected.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The order in which a directory is listed is unspecified; sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Opens, starts and writes `text`; the file, not yet committed.
std::unique_ptr<ExportFile> written_file(const fs::path& path, const std::string& text) {
  std::string error;
  std::unique_ptr<ExportFile> file = ExportFile::open(path.string(), error);
  EXPECT_TRUE(file) << error;
  // The EXPECT above records a failure and carries on, and an ASSERT cannot be used in a function
  // that returns a value, so a null file is handed back before it is used.
  if (!file) return file;
  EXPECT_TRUE(file->start(error)) << error;
  file->stream() << text;
  EXPECT_TRUE(file->finish(error)) << error;
  return file;
}

TEST(ExportFile, ReplacesItsTargetOnlyWhenCommittedAndLeavesNothingElse) {
  fs::path dir = fresh_dir("replace");
  fs::path target = dir / "keep.csv";
  std::ofstream(target) << "old\n";
  {
    // The block ends this file's life without a commit, so the checks after it see what its
    // destructor leaves.
    std::unique_ptr<ExportFile> file = written_file(target, "new\n");
    EXPECT_EQ(read(target), "old\n");  // written beside it, not over it
    EXPECT_EQ(names_in(dir).size(), 2u);
  }
  EXPECT_EQ(read(target), "old\n");  // never committed: the old file stands, the other is gone
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"keep.csv"});

  std::unique_ptr<ExportFile> file = written_file(target, "new\n");
  std::string error;
  EXPECT_TRUE(file->commit(error)) << error;
  EXPECT_EQ(read(target), "new\n");
  // Destroyed before the names are listed: the clean-up after a commit must not take the new
  // target with it.
  file.reset();
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"keep.csv"});

  // Opened but never started (the run failed): nothing was made.
  file = ExportFile::open((dir / "new.csv").string(), error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"keep.csv"});
  file.reset();
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"keep.csv"});

  // Through a symbolic link: the file it leads to is replaced, the link stays.
  fs::create_symlink("keep.csv", dir / "link.csv");
  // The link holds the relative name keep.csv, which is resolved from the link's own directory, so
  // the write must land on the target there.
  file = written_file(dir / "link.csv", "through the link\n");
  EXPECT_TRUE(file->commit(error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(read(target), "through the link\n");
}

TEST(ExportFile, PermissionsAreANewFilesUnderTheUmaskOrTheOldFilesOwn) {
  fs::path dir = fresh_dir("modes");
  // The mask belongs to the whole process, so it is put back below once both files are committed.
  // A new file asks for 0666, and 0666 without the bits of 027 is 0640.
  mode_t before = umask(027);
  std::string error;
  std::unique_ptr<ExportFile> made = written_file(dir / "new.csv", "x");
  EXPECT_TRUE(made->commit(error)) << error;
  std::ofstream(dir / "private.csv") << "old";
  // Under this mask the file was made as 0640; setting it to 0600 lets the last check tell the old
  // file's mode from that of a new one.
  fs::permissions(dir / "private.csv", fs::perms::owner_read | fs::perms::owner_write);
  std::unique_ptr<ExportFile> kept = written_file(dir / "private.csv", "x");
  EXPECT_TRUE(kept->commit(error)) << error;
  umask(before);
  struct stat st {};
  ASSERT_EQ(stat((dir / "new.csv").c_str(), &st), 0);
  // st_mode also holds the file type, which the mask 0777 removes.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(stat((dir / "private.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ExportFile, TheSameFileByAnyName) {
  fs::path dir = fresh_dir("same");
  std::ofstream(dir / "a.csv") << "a";
  std::ofstream(dir / "b.csv") << "b";
  fs::create_hard_link(dir / "a.csv", dir / "hard.csv");
  fs::create_symlink("a.csv", dir / "soft.csv");
  // The directory has to exist, or the system could not resolve sub/../a.csv.
  fs::create_directories(dir / "sub");
  struct Case {
    fs::path one, two;
    bool same;
  } cases[] = {
      {dir / "a.csv", dir / "a.csv", true},
      {dir / "a.csv", dir / "hard.csv", true},
      {dir / "a.csv", dir / "soft.csv", true},
      {dir / "a.csv", dir / "sub/../a.csv", true},
      {dir / "new.svg", dir / "sub/../new.svg", true},  // not there yet: the same place
      {dir / "a.csv", dir / "b.csv", false},
      {dir / "new.svg", dir / "sub/new.svg", false},
      {dir / "a.csv", dir / "new.svg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.one.string() + " and " + c.two.string());
    std::string error;
    // Both files are opened but never started, so nothing is created and new.svg is still missing
    // for the cases after it.
    std::unique_ptr<ExportFile> one = ExportFile::open(c.one.string(), error);
    std::unique_ptr<ExportFile> two = ExportFile::open(c.two.string(), error);
    ASSERT_TRUE(one && two) << error;
    EXPECT_EQ(one->same_file(*two), c.same);
    // Asked both ways round, since the answer must not depend on which file is asked.
    EXPECT_EQ(two->same_file(*one), c.same);
  }
}

TEST(ExportFile, WhatCannotBeWrittenSaysWhy) {
  fs::path dir = fresh_dir("errors");
  struct Case {
    std::string path, error;
  } cases[] = {
      {dir.string(), "Is a directory"},
      {(dir / "no/such/dir/x.csv").string(), "No such file or directory"},
      {"/dev/null/x.csv", "Not a directory"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(ExportFile::open(c.path, error));
    // The texts are the system's own for the failed call, and they come from open(), before a run
    // has begun.
    EXPECT_EQ(error, c.error);
  }
  // A device is written directly; one that is full fails when written.
  std::string error;
  std::unique_ptr<ExportFile> full = ExportFile::open("/dev/full", error);
  ASSERT_TRUE(full) << error;
  ASSERT_TRUE(full->start(error)) << error;
  // Every write to /dev/full fails for want of space. The stream may hold text back in its buffer,
  // so the failure is looked for in finish(), not here.
  full->stream() << std::string(100000, 'x');
  EXPECT_FALSE(full->finish(error));
  EXPECT_EQ(error, "No space left on device");
  std::unique_ptr<ExportFile> null = written_file("/dev/null", "x");
  EXPECT_TRUE(null->commit(error)) << error;
  // A commit that renamed a file over its target would turn the device into an ordinary file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // The refused opens above must not have left a file or made the missing directories.
  EXPECT_EQ(names_in(dir), std::vector<std::string>{});
}

}  // namespace
