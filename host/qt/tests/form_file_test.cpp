// Form files on a Qt form: saving and loading it (the text format on its own: host/tests).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <tuple>

#include "field/fieldlet.h"
#include "gauge/gaugelet.h"
#include "host/qt/tests/fixture.h"

namespace host::qt::testing {
namespace {

// ---- a form with two progress bars ----

class FormFileOnForm : public FormTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("form.dsk");
  }
  QtControl& AddBar(QtForm& f, QWidget& parent, const char* name) {
    return f.Add(
        name, [] { return std::make_shared<gauge::Gaugelet>(); }, &parent, QSizeF(11475, 1020));
  }
  static gauge::Gaugelet& G(QtControl& c) { return c.As<gauge::Gaugelet>(); }
  static QString Caption(QtControl& c) { return QString::fromStdU16String(c.LabelNamed("Label1").Caption()); }
  void Write(const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  std::string Read() {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
  }

  QTemporaryDir dir;
  QString path;
};

TEST_F(FormFileOnForm, SaveThenLoadGivesEachBarItsValues) {
  QtControl& a = AddBar(form, window, "download");
  QtControl& b = AddBar(form, window, "upload");
  G(a).Max(250);
  G(a).Min(20);
  G(a).Value(40);
  G(b).Min(30);
  G(b).Value(30);  // equal to Min: its default, so not written
  form.Save(path);
  EXPECT_EQ(Read(),
            "desklets-form 1\n"
            "control download Gaugekit.Gaugelet\n  Max long 250\n  Min long 20\n  Value long 40\nend\n"
            "control upload Gaugekit.Gaugelet\n  Min long 30\nend\n");

  QWidget other;
  QtForm restored(host);
  QtControl& a2 = AddBar(restored, other, "download");
  QtControl& b2 = AddBar(restored, other, "upload");
  trace.clear();
  restored.Load(path);
  EXPECT_EQ((std::vector{G(a2).Max(), G(a2).Min(), G(a2).Value()}), (std::vector{250, 20, 40}));
  EXPECT_EQ((std::vector{G(b2).Max(), G(b2).Min(), G(b2).Value()}), (std::vector{100, 30, 30}));
  EXPECT_EQ(Caption(a2), "16%");
  EXPECT_EQ(Caption(b2), "30%");
  EXPECT_EQ(a2.widgetOf("pngFront")->width(), 122);  // 40 / 250 of 765 pixels
  // Loading is the container's ReadProperties only: the bars hear nothing else.
  EXPECT_EQ(trace, (std::vector<std::string>{"download: ReadProperties", "upload: ReadProperties"}));
}

TEST_F(FormFileOnForm, AFaultAnywhereInTheFileAppliesNothing) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const std::string good = "control first Gaugekit.Gaugelet\n  Max long 500\n  Value long 50\nend\n";
  const Case cases[] = {
      {"SyntaxInSecondControl", "desklets-form 1\n" + good + "control second Gaugekit.Gaugelet\n  Max lung 5\nend\n",
       7},
      {"UnknownControl", "desklets-form 1\n" + good + "control third Gaugekit.Gaugelet\nend\n", 6},
      {"OtherClass", "desklets-form 1\n" + good + "control second Fieldkit.Fieldlet\nend\n", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    QtForm f(host);
    QtControl& first = AddBar(f, parent, "first");
    QtControl& second = AddBar(f, parent, "second");
    G(second).Value(10);
    Write(c.text);
    trace.clear();
    try {
      f.Load(path);
      ADD_FAILURE() << "loaded";
    } catch (const FormFileError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(path.toStdString() + ": line ", 0), 0u) << e.what();
    }
    EXPECT_EQ(G(first).Max(), 100);
    EXPECT_EQ(G(first).Value(), 0);
    EXPECT_EQ(G(second).Value(), 10);
    EXPECT_EQ(Caption(second), "10%");
    EXPECT_TRUE(trace.empty()) << trace.front();
  }
}

// The fault: a misspelt key was accepted and quietly left that property at its default.
TEST_F(FormFileOnForm, AKeyTheControlDoesNotSaveIsAnErrorNamingTheLine) {
  struct Case {
    const char* name;
    const char* control;  // "bar" or "field"
    const char* entry;
    bool loads;
  };
  const Case cases[] = {
      {"GaugeKeysLoad", "bar", "  Max long 50\n  Min long 1\n  Value long 5\n", true},
      {"GaugeMisspeltMax", "bar", "  Max long 50\n  Mx long 5\n", false},
      {"GaugeKeyInOtherCase", "bar", "  Max long 50\n  value long 5\n", false},
      {"GaugeFieldsKey", "bar", "  Max long 50\n  PCaption string \"x\"\n", false},
      // The field saves "PDate" without reading it back: still one of its keys.
      {"FieldKeysLoad", "field",
       "  PCaption string \"a\"\n  PText string \"b\"\n  PFontSize single 12\n  PLocked boolean true\n"
       "  PBackColor long 255\n  PDataType long 0\n  PDate date 2020-02-29\n",
       true},
      {"FieldPropertyNameForKey", "field", "  PText string \"b\"\n  Caption string \"a\"\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    QtForm f(host);
    QtControl& bar = AddBar(f, parent, "bar");
    f.Add(
        "field", [] { return std::make_shared<field::Fieldlet>(); }, &parent, QSizeF(3000, 300));
    const std::string progId = std::string(c.control) == "bar" ? "Gaugekit.Gaugelet" : "Fieldkit.Fieldlet";
    Write("desklets-form 1\ncontrol " + std::string(c.control) + " " + progId + "\n" + c.entry + "end\n");
    if (c.loads) {
      EXPECT_NO_THROW(f.Load(path));
      continue;
    }
    try {
      f.Load(path);
      ADD_FAILURE() << "loaded";
    } catch (const FormFileError& e) {
      EXPECT_EQ(e.line(), 4) << e.what();
      EXPECT_NE(e.message().find("has no property"), std::string::npos) << e.what();
    }
    EXPECT_EQ(G(bar).Max(), 100);
  }
}

// A value the control refuses is quoted short as well: the field's colour as a long text.
TEST_F(FormFileOnForm, AValueTheControlRefusesIsQuotedShort) {
  form.Add(
      "field", [] { return std::make_shared<field::Fieldlet>(); }, &window, QSizeF(3000, 300));
  Write("desklets-form 1\ncontrol field Fieldkit.Fieldlet\n  PBackColor string \"" +
        std::string(kFormFileMaxStringLength, '9') + "\"\nend\n");
  try {
    form.Load(path);
    FAIL() << "loaded";
  } catch (const FormFileError& e) {
    EXPECT_EQ(e.line(), 2) << e.what();
    EXPECT_LT(e.message().size(), 200u) << e.what();
    EXPECT_NE(e.message().find("(16384 characters)"), std::string::npos) << e.what();
  }
}

// A 200 MB caption once took 3 GB and crashed inside Qt's text drawing; now such a file is
// refused before anything is built.
TEST_F(FormFileOnForm, AFileBeyondALimitIsRefusedNamingFileLineAndLimit) {
  QtControl& bar = AddBar(form, window, "bar");
  G(bar).Value(10);
  Write("desklets-form 1\ncontrol bar Gaugekit.Gaugelet\n  Value long 50\n  Caption string \"" +
        std::string(kFormFileMaxStringLength + 1, 'x') + "\"\nend\n");
  trace.clear();
  try {
    form.Load(path);
    FAIL() << "loaded";
  } catch (const FormFileError& e) {
    EXPECT_EQ(e.file(), path.toStdString());
    EXPECT_EQ(e.line(), 4);
    EXPECT_EQ(std::string(e.what()).rfind(path.toStdString() + ": line 4: ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::to_string(kFormFileMaxStringLength)), std::string::npos) << e.what();
  }
  EXPECT_EQ(G(bar).Value(), 10);
  EXPECT_EQ(Caption(bar), "10%");
  EXPECT_TRUE(trace.empty()) << trace.front();
}

TEST_F(FormFileOnForm, AFileThatCannotBeReadIsNamed) {
  AddBar(form, window, "bar");
  const QString missing = dir.filePath("missing.dsk");
  try {
    form.Load(missing);
    FAIL() << "loaded";
  } catch (const FormFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(missing.toStdString() + ": cannot read", 0), 0u) << e.what();
  }
}

TEST_F(FormFileOnForm, SavingWhereNoFileCanBeIsAClearError) {
  AddBar(form, window, "bar");
  try {
    form.Save(dir.filePath("no such folder/form.dsk"));
    FAIL() << "saved";
  } catch (const FormFileError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot write"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no such folder/form.dsk"), std::string::npos) << e.what();
  }
}

// ---- saving on a full disk ----

// Runs `step` in a child process and gives what it reported: "done", or the error's text. With
// `fileSizeLimit`, the child may write files of at most that many bytes, as on a disk with that
// much room: a write beyond it fails with "File too large" instead of killing the child. A step
// that hangs is ended by an alarm, so that the test fails instead of waiting for ever.
std::string InChild(const std::function<void()>& step, std::optional<rlim_t> fileSizeLimit = {}) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "<no pipe>";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    alarm(20);
    std::signal(SIGXFSZ, SIG_IGN);
    std::string said = "done";
    const rlimit limit{fileSizeLimit.value_or(RLIM_INFINITY), fileSizeLimit.value_or(RLIM_INFINITY)};
    if (fileSizeLimit && setrlimit(RLIMIT_FSIZE, &limit) != 0) said = "<no limit>";
    else try {
        step();
      } catch (const std::exception& e) {
        said = e.what();
      }
    const bool told = write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    _exit(told ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "<the child was ended by signal " + std::to_string(WTERMSIG(status)) + ">";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<the child failed: " + said + ">";
  return said;
}

struct FullDiskCase {
  const char* name;
  std::function<rlim_t(rlim_t)> limit;  // from the size of the new form's text
  bool saved;
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FormFileOnFullDisk : public FormFileOnForm, public ::testing::WithParamInterface<FullDiskCase> {};

// The fault: the save ignored what write() gave back and trusted QSaveFile::commit(), which
// returned true after its flush had failed; with 8 KB free it said "ok" and left a cut-off form.
TEST_P(FormFileOnFullDisk, ASaveThatDoesNotFitIsAnErrorAndTheOldFileStaysWhole) {
  const auto& c = GetParam();
  const auto add = [&](QtForm& f, QWidget& parent, char16_t fill) {
    for (int i = 0; i < 3; ++i)
      f.Add(
           "field" + std::to_string(i), [] { return std::make_shared<field::Fieldlet>(); }, &parent, QSizeF(3000, 300))
          .As<field::Fieldlet>()
          .Caption(std::u16string(5000, fill));
  };
  QWidget parent;
  QtForm old(host), young(host);
  add(old, parent, u'o');
  add(young, parent, u'新');
  young.Save(path);
  const std::string youngText = Read();
  old.Save(path);
  const std::string oldText = Read();
  ASSERT_GT(youngText.size(), 40000u);

  const std::string said = InChild([&] { young.Save(path); }, c.limit(static_cast<rlim_t>(youngText.size())));
  if (c.saved) {
    EXPECT_EQ(said, "done");
    EXPECT_TRUE(Read() == youngText);
  } else {
    EXPECT_EQ(said.rfind(path.toStdString() + ": cannot write", 0), 0u) << said;
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_TRUE(Read() == oldText) << "the form on disk holds " << Read().size() << " bytes";
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"form.dsk"}) << "a save left a file behind";
}
// /dev/full, which takes every open and refuses every write; as root, a node of the same device
// in `folder`, since a save that wrongly replaced the device as root (QSaveFile's way) would
// replace the machine's /dev/full. Empty when no device node can be made.
QString FullDevice(const QString& folder) {
  if (geteuid() != 0) return "/dev/full";
  const QString node = folder + "/full";
  return mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? node : QString();
}

// The fault: saving onto /dev/full said "ok". A device or a FIFO is never written to: it cannot
// be replaced whole, and a FIFO without a reader would hold the save for ever.
TEST_F(FormFileOnForm, SavingOverWhatIsNotARegularFileIsRefused) {
  AddBar(form, window, "bar");
  const QString fifo = dir.filePath("pipe.dsk");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString device = FullDevice(dir.path());
  std::vector<std::tuple<QString, const char*, bool (*)(mode_t)>> targets = {
      {fifo, "a FIFO", [](mode_t m) { return S_ISFIFO(m); }},
      {dir.path(), "a folder", [](mode_t m) { return S_ISDIR(m); }}};
  if (!device.isEmpty()) targets.emplace_back(device, "a character device", [](mode_t m) { return S_ISCHR(m); });
  else ADD_FAILURE() << "no device node to save onto";
  for (const auto& [target, kind, stillIs] : targets) {
    const std::string said = InChild([&] { form.Save(target); });
    EXPECT_EQ(said.rfind(target.toStdString() + ": cannot write: it is " + kind + ", not a regular file", 0), 0u)
        << said;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_TRUE(stillIs(st.st_mode)) << target.toStdString() << " was replaced";
  }
}

// The fault: a FIFO with no writer as the form held the load for ever in open().
TEST_F(FormFileOnForm, LoadingWhatIsNotARegularFileIsRefused) {
  QtControl& bar = AddBar(form, window, "bar");
  G(bar).Value(10);
  const QString fifo = dir.filePath("pipe.dsk");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::pair<QString, const char*> sources[] = {
      {fifo, "a FIFO"}, {"/dev/null", "a character device"}, {dir.path(), "a folder"}};
  for (const auto& [source, kind] : sources) {
    const std::string said = InChild([&] { form.Load(source); });
    EXPECT_EQ(said, source.toStdString() + ": cannot read: it is " + kind + ", not a regular file");
  }
  try {
    form.Load("/dev/null");
    ADD_FAILURE() << "loaded";
  } catch (const FormFileError&) {
  }
  EXPECT_EQ(G(bar).Value(), 10);
}

const FullDiskCase kFullDisk[] = {
    {"NoRoomAtAll", [](rlim_t) { return rlim_t{0}; }, false},
    {"RoomForHalf", [](rlim_t size) { return size / 2; }, false},
    {"RoomForAllButOneByte", [](rlim_t size) { return size - 1; }, false},
    {"RoomForAll", [](rlim_t size) { return size; }, true},
};
INSTANTIATE_TEST_SUITE_P(Limits, FormFileOnFullDisk, ::testing::ValuesIn(kFullDisk),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- saving, killed ----

// Whether process `pid` has a file open in `folder` (a save's new file, perhaps still unnamed).
bool HasFileOpenIn(pid_t pid, const QString& folder) {
  namespace fs = std::filesystem;
  const std::string inside = folder.toStdString() + "/";
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(fd.path(), error).string().rfind(inside, 0) == 0) return true;
  }
  return false;
}

// A process saving a large form over and over is killed at random moments, some of them in the
// middle of writing: the file on disk is always the whole of one form or of the other, never a
// mix or a part.
TEST_F(FormFileOnForm, SavingKilledAtRandomMomentsLeavesOneWholeForm) {
  // Two forms of the same fields, each 400 KB, that differ in every caption.
  constexpr int kFields = 8;
  constexpr int kKills = 20;
  QWidget parent;
  QtForm old(host), young(host);
  for (int i = 0; i < kFields; ++i) {
    const std::string name = "field" + std::to_string(i);
    const auto add = [&](QtForm& f, char16_t fill) {
      f.Add(
           name, [] { return std::make_shared<field::Fieldlet>(); }, &parent, QSizeF(3000, 300))
          .As<field::Fieldlet>()
          .Caption(std::u16string(kFormFileMaxStringLength, fill));
    };
    add(old, u'旧');
    add(young, u'新');
  }
  young.Save(path);
  const std::string youngText = Read();
  const auto start = std::chrono::steady_clock::now();
  old.Save(path);
  const auto oneSave =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  const std::string oldText = Read();
  ASSERT_GT(oldText.size(), kFormFileMaxSize * 3 / 8);

  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int midWrite = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // One byte down the pipe after each whole save.
      close(done[0]);
      try {
        for (bool y = true;; y = !y) {
          (y ? young : old).Save(path);
          if (write(done[1], "s", 1) != 1) break;
        }
      } catch (...) {
      }
      _exit(2);
    }
    close(done[1]);
    // A failed assertion leaves no process saving behind.
    struct Reaper {
      pid_t pid;
      ~Reaper() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    } reaper{child};
    // Past one whole save, so that the child is in its loop; then a random moment within the
    // next two saves, as long as one took here.
    char byte = 0;
    ASSERT_EQ(read(done[0], &byte, 1), 1) << "the saving process ended";
    std::uniform_int_distribution<long> delay(0, 2 * static_cast<long>(oneSave));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    // Stopped first, to count the kills that land while a save has its new file open.
    ::kill(child, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status) && HasFileOpenIn(child, dir.path())) ++midWrite;
    ::kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    reaper.pid = 0;
    close(done[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving process ended by itself";

    const std::string text = Read();
    ASSERT_TRUE(text == oldText || text == youngText)
        << "kill " << kill << ": the file holds " << text.size() << " bytes of neither form";
    // A save cut short may leave its temporary file beside the form.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
      if (name != "form.dsk") QFile::remove(dir.filePath(name));
  }
  RecordProperty("KilledWhileWriting", midWrite);
}

}  // namespace
}  // namespace host::qt::testing
