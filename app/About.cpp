#include "app/About.h"

#include <spawn.h>
#include <sys/wait.h>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"

extern char** environ;

namespace app {

RTL_IMPLEMENT_CLASS(app::TForm2)

namespace {

// The opener gets the target as its one argument, never through a shell.
void SpawnOpener(const std::string& Target) {
  if (Target.empty()) return;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(Target.c_str()), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  // xdg-open hands the target on and ends; reap it without blocking the
  // window for long.
  int status;
  waitpid(pid, &status, WNOHANG);
}

}  // namespace

TShellOpenProc ShellOpenProc = &SpawnOpener;

void ShellOpen(const std::string& Target) {
  if (ShellOpenProc) ShellOpenProc(Target);
}

void TForm2::lbl4Click(rtl::TObject*) { ShellOpen(ProductPage); }

void TForm2::lbl4MouseEnter(rtl::TObject*) { SetCursor(gui::crHandPoint); }

void TForm2::lbl4MouseLeave(rtl::TObject*) { SetCursor(gui::crDefault); }

namespace {

constexpr rtl::TFieldEntry kFields[] = {
    rtl::Field<&TForm2::Label1>("Label1"),
    rtl::Field<&TForm2::lbl1>("lbl1"),
    rtl::Field<&TForm2::Image1>("Image1"),
    rtl::Field<&TForm2::lbl4>("lbl4"),
};

constexpr rtl::TMethodEntry kMethods[] = {
    rtl::Method<&TForm2::lbl4Click>("lbl4Click"),
    rtl::Method<&TForm2::lbl4MouseEnter>("lbl4MouseEnter"),
    rtl::Method<&TForm2::lbl4MouseLeave>("lbl4MouseLeave"),
};

}  // namespace

void InitializeAbout() {
  rtl::RegisterFields(TForm2::StaticClass(), kFields);
  rtl::RegisterMethods(TForm2::StaticClass(), kMethods);
  rtl::RegisterClass(&TForm2::StaticClass());
}

}  // namespace app
