// The release workflow, .github/workflows/release.yml, read as GitHub reads
// it, with a YAML parser: what starts it, and whether what it asks of make
// is there, asked of make itself. Only GitHub runs it; these catch what
// would otherwise show only on the day of a release.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kSource = VERBOS_SOURCE_DIR;

const YAML::Node& workflow() {
  static const YAML::Node node = YAML::LoadFile(kSource + "/.github/workflows/release.yml");
  return node;
}

std::set<std::string> keys(const YAML::Node& map) {
  std::set<std::string> names;
  for (const auto& entry : map) names.insert(entry.first.as<std::string>());
  return names;
}

// Every step's script, in the order the jobs and their steps are written.
std::vector<std::string> scripts() {
  std::vector<std::string> runs;
  for (const auto& job : workflow()["jobs"])
    for (const auto& step : job.second["steps"])
      runs.push_back(step["run"] ? step["run"].as<std::string>() : "");
  return runs;
}

// The targets of each make command in a script, "$(make -s x)" too: the
// words after "make" that are no option, assignment or redirection.
std::vector<std::string> make_targets(const std::string& script) {
  std::vector<std::string> targets;
  std::string words;
  for (char c : script) words += std::string(";|&()\n").find(c) == std::string::npos ? c : '\0';
  for (size_t start = 0; start <= words.size();) {
    size_t end = words.find('\0', start);
    if (end == std::string::npos) end = words.size();
    std::vector<std::string> command;
    std::string word;
    for (char c : words.substr(start, end - start) + " ") {
      if (c != ' ' && c != '\t' && c != '"') {
        word += c;
      } else if (!word.empty()) {
        command.push_back(word);
        word.clear();
      }
    }
    if (!command.empty() && command[0] == "make")
      for (size_t i = 1; i < command.size(); ++i) {
        const std::string& w = command[i];
        if (w.find_first_of("<>") != std::string::npos) break;
        if (w[0] != '-' && w.find('=') == std::string::npos) targets.push_back(w);
      }
    start = end + 1;
  }
  return targets;
}

// make's own answer, in the source tree and outside the make that runs the
// tests: empty where it could build `target`, else what it said.
std::string make_refuses(const std::string& target) {
  const std::string command = "cd '" + kSource +
                              "' && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n '" + target +
                              "' 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "could not run make";
  std::string said;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) said += buffer;
  const int status = pclose(pipe);
  return status == 0 ? "" : said.empty() ? "make failed" : said;
}

// The index of the first step whose script asks make for `target`.
int step_making(const std::string& target) {
  const std::vector<std::string> runs = scripts();
  for (size_t i = 0; i < runs.size(); ++i)
    for (const std::string& t : make_targets(runs[i]))
      if (t == target) return static_cast<int>(i);
  return -1;
}

TEST(ReleaseWorkflow, StartsOnThisVersionsTagAlone) {
  const YAML::Node on = workflow()["on"];
  ASSERT_TRUE(on.IsMap());
  EXPECT_EQ(keys(on), std::set<std::string>{"push"});
  EXPECT_EQ(keys(on["push"]), std::set<std::string>{"tags"});
  const std::string tag = std::string("v") + VERBOS_VERSION;
  bool matched = false;
  for (const auto& pattern : on["push"]["tags"])
    matched |= fnmatch(pattern.as<std::string>().c_str(), tag.c_str(), 0) == 0;
  EXPECT_TRUE(matched) << "no tag pattern takes " << tag;
}

TEST(ReleaseWorkflow, FindsTheMakeCommandsInAScript) {
  const struct {
    const char* script;
    std::vector<std::string> targets;
  } cases[] = {
      {"make package", {"package"}},
      {"apt-get update\nmake -s JOBS=2 package package-check", {"package", "package-check"}},
      {"x=\"$(make -s package-tag)\"", {"package-tag"}},
      {"gh release upload \"$TAG\" $(make -s package-files) >/dev/null 2>&1", {"package-files"}},
      {"cmake --build b && make check", {"check"}},
      {"echo make nothing", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(make_targets(c.script), c.targets) << c.script;
}

TEST(ReleaseWorkflow, AsksMakeOnlyForTargetsItHas) {
  std::set<std::string> targets;
  for (const std::string& run : scripts())
    for (const std::string& target : make_targets(run)) targets.insert(target);
  EXPECT_TRUE(targets.count("package-check")) << "the release files go unchecked";
  for (const std::string& target : targets) EXPECT_EQ(make_refuses(target), "") << target;
}

// The files attached are those that mk/package.mk's RELEASE_FILES names,
// which package-check holds build-package/ to, and only once checked.
TEST(ReleaseWorkflow, AttachesTheListedFilesOnceChecked) {
  const std::vector<std::string> runs = scripts();
  int upload = -1;
  for (size_t i = 0; i < runs.size(); ++i)
    if (runs[i].find("gh release upload") != std::string::npos) upload = static_cast<int>(i);
  ASSERT_NE(upload, -1) << "no step attaches files with gh release upload";
  EXPECT_EQ(step_making("package-files"), upload) << "the attached files are not make's list";
  const int check = step_making("package-check");
  EXPECT_NE(check, -1);
  EXPECT_LT(check, upload) << "files are attached before make package-check";
}

}  // namespace
