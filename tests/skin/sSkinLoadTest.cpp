// Loading skins: the default skin from its folder, from its packed file
// (made by the build's own packer) and as a stored skin of the same bytes
// gives one dump, equal to values worked out by hand from its description
// and pictures; the hue and saturation transforms by formula; the rules of
// descriptions (inheritance, defaults, notices, each image form) on small
// hand-written skins.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "platform/framework/Graphics.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "skin/engine/acSkinPack.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinManager;
using skintest::LoadSkin;
using skintest::TManagerPtr;

// Joins the steps with no separator, each as "(from,to,percent,mode)", so FORM's two steps read
// "(16448250,15132390,60,0)(15132390,14211288,40,0)". An empty array gives an empty string, which
// is why sections without a gradient show "steps=/" in the dump. The cast makes Percent print as a
// number whatever its integer type.
std::string Steps(const skin::TsGradArray& Steps) {
  std::ostringstream out;
  for (const auto& s : Steps) out << "(" << s.Color1 << "," << s.Color2 << "," << int(s.Percent) << "," << s.Mode << ")";
  return out.str();
}

// Puts the comma before each colour but the first, so there is none at the end. Unset entries stay
// in the text as -1: a section that names one font colour reads "0,-1,-1,-1,-1".
std::string Fonts(const std::array<rtl::Integer, 5>& Colors) {
  std::ostringstream out;
  for (size_t i = 0; i < Colors.size(); ++i) out << (i ? "," : "") << Colors[i];
  return out.str();
}

// An image entry: where it lies, its frames and borders.
std::string MaskLine(const skin::TsMaskData& M) {
  // The exact wording and field order matter: kDefaultDump and the lists expected by the image
  // tests below are compared with this text as a whole, so a field added here has to be added to
  // them too.
  std::ostringstream out;
  out << M.ClassName << "." << M.PropertyName << " ";
  // An entry with a bitmap of its own shows that bitmap's size. One without has its rectangle R in
  // the manager's master bitmap: EDIT.BORDERSMASK at 56,0,86,10 is 30 x 10 there, three frames of
  // 10 x 10.
  if (M.Bmp)
    out << "own " << M.Bmp->Width() << "x" << M.Bmp->Height();
  else
    out << "master";
  // R holds the whole strip of frames, not one frame. The count is the number of frames side by
  // side, and a mask row adds a second row of the same height, so 39 x 26 with count 3 and one
  // mask row means frames of 13 x 13.
  out << " R=" << M.R.left << "," << M.R.top << "," << M.R.right << "," << M.R.bottom << " count=" << M.ImageCount
      << " rows=" << M.MaskRows << " kind=" << int(M.ImageKind) << " draw=" << M.DrawMode << " width=" << M.BorderWidth
      << " borders=" << M.BorderLeft << "," << M.BorderTop << "," << M.BorderRight << "," << M.BorderBottom;
  return out.str();
}

// Keeps one string per entry in the order of the manager's image list, so a failed comparison of
// vectors shows which entry differs as well as a missing or extra one.
std::vector<std::string> MaskLines(TsSkinManager* M) {
  std::vector<std::string> lines;
  for (const skin::TsMaskData& m : M->ma) lines.push_back(MaskLine(m));
  return lines;
}

// Everything the load put into the manager, one line per item.
std::string Dump(TsSkinManager* M) {
  // Builds the text and checks the manager on the way: the expectations inside report inner
  // disagreements that the text would not show. Glow colours are not part of the text;
  // SectionColors below lists them.
  std::ostringstream out;
  // Follows SkinData without a null check, so the manager has to have its skin data when Dump is
  // called.
  const skin::TsSkinData& d = *M->SkinData;
  out << "skin " << d.Version << " " << d.Author << " title " << d.TitleHeight << "/" << d.MaxTitleHeight
      << " border " << d.BorderWidth << " offset " << d.FormOffset << " shadow " << d.Shadow1Color << ","
      << d.Shadow1Offset << "," << d.Shadow1Blur << "," << d.Shadow1Transparency << " bordercolor "
      << d.BorderColor << "\n";
  // Sections are written in the order of the list, and their position is the index that other
  // records refer to. The "border" and "corners" numbers are in turn positions in the image list,
  // with -1 for none: FORM's border=21 is the entry FORM.BORDERSMASK.
  for (const skin::TsGeneralData& s : M->gd) {
    out << s.ClassName << " parent=" << s.ParentClass << " states=" << s.States << " color=" << s.Color << "/"
        << s.HotColor << " font=" << Fonts(s.FontColor) << "/" << Fonts(s.HotFontColor) << " trans=" << s.Transparency
        << "/" << s.HotTransparency << " grad=" << s.GradientPercent << "/" << s.HotGradientPercent
        << " image=" << s.ImagePercent << "/" << s.HotImagePercent << " steps=" << Steps(s.GradientArray) << "/"
        << Steps(s.HotGradientArray) << " fading=" << s.FadingEnabled << "," << s.FadingIterations
        << " focus=" << s.ShowFocus << " border=" << s.BorderIndex << " corners=" << s.ImgTopLeft << ","
        << s.ImgTopRight << "," << s.ImgBottomLeft << "," << s.ImgBottomRight << "\n";
    // The looks by state equal the flat fields.
    for (int hot = 0; hot < 2; ++hot) {
      // Each section holds its looks twice, as flat fields and as Props, where 0 is the normal
      // look and 1 the hot one. Code may read either, so a load or a colour change has to leave
      // both the same.
      const skin::TsGenState& p = s.Props[size_t(hot)];
      EXPECT_EQ(p.Color, hot ? s.HotColor : s.Color) << s.ClassName;
      EXPECT_EQ(p.FontColor, hot ? s.HotFontColor : s.FontColor) << s.ClassName;
      EXPECT_EQ(p.Transparency, hot ? s.HotTransparency : s.Transparency) << s.ClassName;
      // The steps are compared as text through the function above, which also makes a failure
      // readable.
      EXPECT_EQ(Steps(p.GradientArray), Steps(hot ? s.HotGradientArray : s.GradientArray)) << s.ClassName;
    }
  }
  for (const skin::TsMaskData& m : M->ma) {
    out << MaskLine(m) << "\n";
    // The entry's back pointer has to name the manager whose list holds it.
    EXPECT_EQ(m.Manager, M);
  }
  // The indexes looked up ahead for common controls, checked as plain positions. "combo
  // 6,35,33,34" is section 6, COMBOBTN, with images 35, 33 and 34, its BORDERSMASK, PATTERN and
  // HOTPATTERN. A section or image put in before them in the skin shifts these numbers and the
  // border and corner numbers above.
  const auto& c = M->CommonIndexes;
  out << "patterns " << M->pa.size() << " common " << c.GlobalInfo << " combo " << c.ComboBtn.Section << ","
      << c.ComboBtn.Border << "," << c.ComboBtn.Pattern << "," << c.ComboBtn.HotPattern << " exborder " << c.ExBorder
      << " glyph " << c.CheckGlyphs[0] << " tab " << c.Tabs[0].Section << " scroll " << c.ScrollParts[0].Section << "\n";
  return out.str();
}

// Worked out by hand from skin/skins/Default/Options.dat and the pictures
// make_images.py draws: DIALOG and PANEL take their font colour and
// gradient from FORM; STATES 1 makes the hot look the normal look; the
// stand-alone EDGE.BMP gets three frames, one mask row and borders of a
// third of a frame (30 / 9 = 3, 20 / 6 = 3); EDIT's "#" rectangle takes its
// border width for all four borders, and the other stand-alone pictures
// their thirds too (the check glyphs 39 / 9 = 4, 26 / 6 = 4); GLOBALINFO's
// grip, whose "!" form gives no borders, takes a third of its frame; the
// images come in the order of their sections (GLOBALINFO and FORM lead),
// the adapters' sections last in the file.
const char* const kDefaultDump =
    "skin 7.31 Tesselor title 24/24 border 4 offset 4 shadow 0,2,3,60 bordercolor 8421504\n"
    "GLOBALINFO parent= states=4 color=15790320/16777215 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/0 grad=0/0 "
    "image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "FORM parent= states=2 color=15987699/15987699 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 trans=0/0 "
    "grad=100/100 image=0/0 "
    "steps=(16448250,15132390,60,0)(15132390,14211288,40,0)/(16448250,15132390,60,0)(15132390,14211288,40,0) "
    "fading=0,5 focus=0 border=21 corners=-1,-1,-1,-1\n"
    "DIALOG parent=FORM states=1 color=15921906/15921906 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=0/0 grad=100/100 image=0/0 "
    "steps=(16448250,15132390,60,0)(15132390,14211288,40,0)/(16448250,15132390,60,0)(15132390,14211288,40,0) "
    "fading=0,5 focus=0 border=23 corners=-1,-1,-1,-1\n"
    "BUTTON parent= states=3 color=15790320/16577768 font=0,-1,-1,-1,-1/6697728,-1,-1,-1,-1 trans=0/0 "
    "grad=100/100 image=0/0 "
    "steps=(16777215,15263976,50,0)(15263976,14211288,50,0)/(16643562,16242888,50,0)(16242888,15780008,50,0) "
    "fading=1,4 focus=1 border=24 corners=-1,-1,-1,-1\n"
    "EDIT parent= states=3 color=16777215/15794175 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/30 grad=0/0 "
    "image=0/0 steps=/ fading=0,5 focus=0 border=26 corners=-1,-1,-1,-1\n"
    "PANEL parent=FORM states=1 color=15263976/15263976 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=30/30 grad=0/0 image=40/40 "
    "steps=(16448250,15132390,60,0)(15132390,14211288,40,0)/(16448250,15132390,60,0)(15132390,14211288,40,0) "
    "fading=0,5 focus=0 border=28 corners=29,30,31,32\n"
    "COMBOBTN parent= states=3 color=15000804/16244694 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/0 grad=60/60 "
    "image=40/40 steps=(16777215,14737632,100,0)/(16775408,15849925,100,0) fading=0,5 focus=0 border=35 "
    "corners=-1,-1,-1,-1\n"
    "SCROLLBAR1H parent= states=3 color=15263976/13684944 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/0 grad=0/0 "
    "image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLBAR2H parent=SCROLLBAR1H states=3 color=15263976/13684944 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLBAR1V parent=SCROLLBAR1H states=3 color=15263976/13684944 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLBAR2V parent=SCROLLBAR1H states=3 color=15263976/13684944 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLBTNLEFT parent= states=3 color=14737632/16242888 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/0 "
    "grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLBTNRIGHT parent=SCROLLBTNLEFT states=3 color=14737632/16242888 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLBTNTOP parent=SCROLLBTNLEFT states=3 color=14737632/16242888 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLBTNBOTTOM parent=SCROLLBTNLEFT states=3 color=14737632/16242888 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLSLIDERH parent= states=3 color=12632256/10526880 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/0 "
    "grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SCROLLSLIDERV parent=SCROLLSLIDERH states=3 color=12632256/10526880 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "FORMTITLE parent= states=2 color=13089198/11822120 font=5261376,-1,-1,-1,-1/16777215,-1,-1,-1,-1 "
    "trans=0/0 grad=100/100 image=0/0 steps=(15129812,13089198,100,0)/(14456410,11822120,100,0) fading=0,5 "
    "focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "CAPTION parent= states=2 color=13089198/11822120 font=5261376,-1,-1,-1,-1/16777215,-1,-1,-1,-1 "
    "trans=100/100 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "MENULINE parent= states=1 color=15920360/15920360 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/0 grad=0/0 "
    "image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "COMBOBOX parent=EDIT states=3 color=16777215/15794175 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/30 "
    "grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=26 corners=-1,-1,-1,-1\n"
    "SPEEDBUTTON parent=BUTTON states=3 color=15790320/16577768 font=0,-1,-1,-1,-1/6697728,-1,-1,-1,-1 "
    "trans=0/0 grad=100/100 image=0/0 "
    "steps=(16777215,15263976,50,0)(15263976,14211288,50,0)/(16643562,16242888,50,0)(16242888,15780008,50,0) "
    "fading=1,4 focus=1 border=24 corners=-1,-1,-1,-1\n"
    "SPEEDBUTTON_SMALL parent=BUTTON states=3 color=15790320/16577768 font=0,-1,-1,-1,-1/6697728,-1,-1,-1,-1 "
    "trans=100/0 grad=0/100 image=0/0 "
    "steps=(16777215,15263976,50,0)(15263976,14211288,50,0)/(16643562,16242888,50,0)(16242888,15780008,50,0) "
    "fading=1,4 focus=1 border=43 corners=-1,-1,-1,-1\n"
    "CHECKBOX parent= states=2 color=15790320/15790320 font=2105376,-1,-1,-1,-1/6697728,-1,-1,-1,-1 "
    "trans=100/100 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "GROUPBOX parent=CHECKBOX states=1 color=15790320/15790320 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=100/100 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=44 corners=-1,-1,-1,-1\n"
    "PANEL_LOW parent= states=1 color=14737632/14737632 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=45 corners=-1,-1,-1,-1\n"
    "TOOLBAR parent= states=1 color=15263976/15263976 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 trans=0/0 "
    "grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "TOOLBUTTON parent=SPEEDBUTTON_SMALL states=3 color=15790320/16577768 "
    "font=2105376,-1,-1,-1,-1/6697728,-1,-1,-1,-1 trans=100/0 grad=0/100 image=0/0 "
    "steps=(16777215,15263976,50,0)(15263976,14211288,50,0)/(16643562,16242888,50,0)(16242888,15780008,50,0) "
    "fading=1,4 focus=1 border=43 corners=-1,-1,-1,-1\n"
    "DIVIDER parent= states=1 color=16777215/16777215 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=100/100 grad=0/0 "
    "image=0/0 steps=/ fading=0,5 focus=0 border=46 corners=-1,-1,-1,-1\n"
    "STATUSBAR parent= states=1 color=14211288/14211288 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "PAGECONTROL parent= states=1 color=16185078/16185078 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=47 corners=-1,-1,-1,-1\n"
    "PAGECONTROLBOTTOM parent=PAGECONTROL states=1 color=16185078/16185078 "
    "font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 "
    "border=47 corners=-1,-1,-1,-1\n"
    "PAGECONTROLLEFT parent=PAGECONTROL states=1 color=16185078/16185078 "
    "font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 "
    "border=47 corners=-1,-1,-1,-1\n"
    "PAGECONTROLRIGHT parent=PAGECONTROL states=1 color=16185078/16185078 "
    "font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 "
    "border=47 corners=-1,-1,-1,-1\n"
    "TABSHEET parent= states=1 color=16185078/16185078 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "TABTOP parent= states=3 color=15657188/16185078 font=4210752,-1,-1,-1,-1/10040064,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=48 corners=-1,-1,-1,-1\n"
    "TABBOTTOM parent=TABTOP states=3 color=15657188/16185078 "
    "font=4210752,-1,-1,-1,-1/10040064,-1,-1,-1,-1 trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 "
    "focus=0 border=49 corners=-1,-1,-1,-1\n"
    "TABLEFT parent=TABTOP states=3 color=15657188/16185078 font=4210752,-1,-1,-1,-1/10040064,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=50 corners=-1,-1,-1,-1\n"
    "TABRIGHT parent=TABTOP states=3 color=15657188/16185078 "
    "font=4210752,-1,-1,-1,-1/10040064,-1,-1,-1,-1 trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 "
    "focus=0 border=51 corners=-1,-1,-1,-1\n"
    "UPDOWNBTN parent=BUTTON states=3 color=15920360/16310990 font=0,-1,-1,-1,-1/6697728,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 "
    "steps=(16777215,15263976,50,0)(15263976,14211288,50,0)/(16643562,16242888,50,0)(16242888,15780008,50,0) "
    "fading=1,4 focus=1 border=24 corners=-1,-1,-1,-1\n"
    "TRACKBAR parent= states=2 color=15790320/15790320 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=100/100 "
    "grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "COLHEADER parent= states=3 color=16183532/16443094 font=2105376,-1,-1,-1,-1/6563840,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=57 corners=-1,-1,-1,-1\n"
    "MAINMENU parent= states=1 color=16579322/16579322 font=2105376,-1,-1,-1,-1/2105376,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=58 corners=-1,-1,-1,-1\n"
    "MENUITEM parent= states=2 color=16579322/16112840 font=2105376,-1,-1,-1,-1/5908496,-1,-1,-1,-1 "
    "trans=100/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "SELECTION parent= states=2 color=16112840/16112840 font=5908496,-1,-1,-1,-1/5908496,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "ICOLINE parent= states=1 color=15920360/15920360 font=0,-1,-1,-1,-1/0,-1,-1,-1,-1 trans=0/0 grad=0/0 "
    "image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "EXTRALINE parent= states=1 color=13142108/13142108 font=16777215,-1,-1,-1,-1/16777215,-1,-1,-1,-1 "
    "trans=0/0 grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "MDIAREA parent= states=1 color=11574412/11574412 font=16777215,-1,-1,-1,-1/16777215,-1,-1,-1,-1 trans=0/0 "
    "grad=0/0 image=0/0 steps=/ fading=0,5 focus=0 border=-1 corners=-1,-1,-1,-1\n"
    "GLOBALINFO.GRIPIMAGE own 12x12 R=0,0,12,12 count=1 rows=0 kind=2 draw=1 width=0 borders=4,4,4,4\n"
    "GLOBALINFO.BOXUNCHECKED own 39x26 R=0,0,39,26 count=3 rows=1 kind=0 draw=1 width=0 borders=4,4,4,4\n"
    "GLOBALINFO.BOXCHECKED own 39x26 R=0,0,39,26 count=3 rows=1 kind=0 draw=1 width=0 borders=4,4,4,4\n"
    "GLOBALINFO.BOXGRAYED own 39x26 R=0,0,39,26 count=3 rows=1 kind=0 draw=1 width=0 borders=4,4,4,4\n"
    "GLOBALINFO.RADIOUNCHECKED own 39x26 R=0,0,39,26 count=3 rows=1 kind=0 draw=1 width=0 borders=4,4,4,4\n"
    "GLOBALINFO.RADIOCHECKED own 39x26 R=0,0,39,26 count=3 rows=1 kind=0 draw=1 width=0 borders=4,4,4,4\n"
    "GLOBALINFO.BICONCLOSE own 69x34 R=0,0,69,34 count=3 rows=1 kind=2 draw=1 width=0 borders=7,5,7,5\n"
    "GLOBALINFO.BICONMAX own 69x34 R=0,0,69,34 count=3 rows=1 kind=2 draw=1 width=0 borders=7,5,7,5\n"
    "GLOBALINFO.BICONMIN own 69x34 R=0,0,69,34 count=3 rows=1 kind=2 draw=1 width=0 borders=7,5,7,5\n"
    "GLOBALINFO.BICONNORM own 69x34 R=0,0,69,34 count=3 rows=1 kind=2 draw=1 width=0 borders=7,5,7,5\n"
    "GLOBALINFO.BICONHELP own 69x34 R=0,0,69,34 count=3 rows=1 kind=2 draw=1 width=0 borders=7,5,7,5\n"
    "GLOBALINFO.SICONCLOSE own 51x26 R=0,0,51,26 count=3 rows=1 kind=2 draw=1 width=0 borders=5,4,5,4\n"
    "GLOBALINFO.SICONMAX own 51x26 R=0,0,51,26 count=3 rows=1 kind=2 draw=1 width=0 borders=5,4,5,4\n"
    "GLOBALINFO.SICONMIN own 51x26 R=0,0,51,26 count=3 rows=1 kind=2 draw=1 width=0 borders=5,4,5,4\n"
    "GLOBALINFO.SICONNORM own 51x26 R=0,0,51,26 count=3 rows=1 kind=2 draw=1 width=0 borders=5,4,5,4\n"
    "GLOBALINFO.SICONHELP own 51x26 R=0,0,51,26 count=3 rows=1 kind=2 draw=1 width=0 borders=5,4,5,4\n"
    "GLOBALINFO.TITLEBUTTON own 63x34 R=0,0,63,34 count=3 rows=1 kind=2 draw=1 width=0 borders=7,5,7,5\n"
    "GLOBALINFO.EXBORDER own 72x36 R=0,0,72,36 count=2 rows=0 kind=0 draw=1 width=0 borders=14,14,14,14\n"
    "GLOBALINFO.BICONCLOSEGLOW0 own 28x28 R=0,0,28,28 count=1 rows=0 kind=0 draw=1 width=0 borders=12,12,12,12\n"
    "GLOBALINFO.BICONMAXGLOW0 own 28x28 R=0,0,28,28 count=1 rows=0 kind=0 draw=1 width=0 borders=12,12,12,12\n"
    "GLOBALINFO.BICONMINGLOW0 own 28x28 R=0,0,28,28 count=1 rows=0 kind=0 draw=1 width=0 borders=12,12,12,12\n"
    "FORM.BORDERSMASK own 12x12 R=0,0,12,12 count=1 rows=0 kind=0 draw=1 width=0 borders=4,4,4,4\n"
    "FORM.TITLEBAR own 24x20 R=0,0,24,20 count=2 rows=0 kind=0 draw=1 width=0 borders=4,4,4,4\n"
    "DIALOG.BORDERSMASK own 30x20 R=0,0,30,20 count=3 rows=1 kind=0 draw=1 width=0 borders=3,3,3,3\n"
    "BUTTON.BORDERSMASK own 60x20 R=0,0,60,20 count=3 rows=0 kind=0 draw=1 width=0 borders=2,2,2,2\n"
    "BUTTON.GLOW0 own 28x28 R=0,0,28,28 count=1 rows=0 kind=0 draw=1 width=0 borders=12,12,12,12\n"
    "EDIT.BORDERSMASK master R=56,0,86,10 count=3 rows=0 kind=0 draw=0 width=2 borders=2,2,2,2\n"
    "PANEL.PATTERN master R=88,0,104,16 count=1 rows=0 kind=1 draw=0 width=0 borders=0,0,0,0\n"
    "PANEL.BORDERSMASK master R=56,12,68,24 count=1 rows=0 kind=0 draw=0 width=0 borders=3,3,3,3\n"
    "PANEL.IMGTOPLEFT master R=104,0,110,6 count=1 rows=0 kind=2 draw=1 width=0 borders=0,0,0,0\n"
    "PANEL.IMGTOPRIGHT master R=110,0,116,6 count=1 rows=0 kind=2 draw=1 width=0 borders=0,0,0,0\n"
    "PANEL.IMGBTMLEFT master R=104,6,110,12 count=1 rows=0 kind=2 draw=1 width=0 borders=0,0,0,0\n"
    "PANEL.IMGBTMRIGHT master R=110,6,116,12 count=1 rows=0 kind=2 draw=1 width=0 borders=0,0,0,0\n"
    "COMBOBTN.PATTERN master R=88,16,104,32 count=1 rows=0 kind=1 draw=0 width=0 borders=0,0,0,0\n"
    "COMBOBTN.HOTPATTERN master R=88,16,104,32 count=1 rows=0 kind=1 draw=0 width=0 borders=0,0,0,0\n"
    "COMBOBTN.BORDERSMASK master R=0,0,54,48 count=3 rows=1 kind=0 draw=4 width=0 borders=4,4,4,4\n"
    "SCROLLBTNLEFT.GLYPHMASK own 15x18 R=0,0,15,18 count=3 rows=1 kind=0 draw=1 width=0 borders=1,3,1,3\n"
    "SCROLLBTNRIGHT.GLYPHMASK own 15x18 R=0,0,15,18 count=3 rows=1 kind=0 draw=1 width=0 borders=1,3,1,3\n"
    "SCROLLBTNTOP.GLYPHMASK own 27x10 R=0,0,27,10 count=3 rows=1 kind=0 draw=1 width=0 borders=3,1,3,1\n"
    "SCROLLBTNBOTTOM.GLYPHMASK own 27x10 R=0,0,27,10 count=3 rows=1 kind=0 draw=1 width=0 borders=3,1,3,1\n"
    "SCROLLSLIDERH.GLYPHMASK own 15x14 R=0,0,15,14 count=3 rows=1 kind=0 draw=1 width=0 borders=1,2,1,2\n"
    "SCROLLSLIDERV.GLYPHMASK own 21x10 R=0,0,21,10 count=3 rows=1 kind=0 draw=1 width=0 borders=2,1,2,1\n"
    "COMBOBOX.GLYPHMASK own 27x12 R=0,0,27,12 count=3 rows=1 kind=0 draw=1 width=0 borders=3,2,3,2\n"
    "SPEEDBUTTON_SMALL.BORDERSMASK own 60x20 R=0,0,60,20 count=3 rows=0 kind=0 draw=3 width=0 "
    "borders=2,2,2,2\n"
    "GROUPBOX.BORDERSMASK own 8x8 R=0,0,8,8 count=1 rows=0 kind=0 draw=0 width=0 borders=2,2,2,2\n"
    "PANEL_LOW.BORDERSMASK own 8x8 R=0,0,8,8 count=1 rows=0 kind=0 draw=0 width=0 borders=2,2,2,2\n"
    "DIVIDER.BORDERSMASK own 12x12 R=0,0,12,12 count=3 rows=1 kind=0 draw=1 width=0 borders=1,2,1,2\n"
    "PAGECONTROL.BORDERSMASK own 6x6 R=0,0,6,6 count=1 rows=0 kind=0 draw=1 width=0 borders=2,2,2,2\n"
    "TABTOP.BORDERSMASK own 24x8 R=0,0,24,8 count=3 rows=0 kind=0 draw=1 width=0 borders=2,2,2,0\n"
    "TABBOTTOM.BORDERSMASK own 24x8 R=0,0,24,8 count=3 rows=0 kind=0 draw=1 width=0 borders=2,0,2,2\n"
    "TABLEFT.BORDERSMASK own 24x8 R=0,0,24,8 count=3 rows=0 kind=0 draw=1 width=0 borders=2,2,0,2\n"
    "TABRIGHT.BORDERSMASK own 24x8 R=0,0,24,8 count=3 rows=0 kind=0 draw=1 width=0 borders=0,2,2,2\n"
    "TRACKBAR.SLIDERMASK own 22x19 R=0,0,22,19 count=2 rows=0 kind=2 draw=1 width=0 borders=3,6,3,6\n"
    "TRACKBAR.SLIDERVMASK own 19x22 R=0,0,19,22 count=2 rows=0 kind=2 draw=1 width=0 borders=3,7,3,7\n"
    "TRACKBAR.SLIDERCHANNEL own 12x6 R=0,0,12,6 count=2 rows=0 kind=0 draw=4 width=0 borders=2,2,2,2\n"
    "TRACKBAR.TICKHORZ own 2x4 R=0,0,2,4 count=2 rows=0 kind=2 draw=1 width=0 borders=0,1,0,1\n"
    "TRACKBAR.TICKVERT own 4x2 R=0,0,4,2 count=2 rows=0 kind=2 draw=1 width=0 borders=0,0,0,0\n"
    "COLHEADER.BORDERSMASK own 12x4 R=0,0,12,4 count=3 rows=0 kind=0 draw=1 width=0 borders=1,1,1,1\n"
    "MAINMENU.BORDERSMASK own 9x9 R=0,0,9,9 count=1 rows=0 kind=0 draw=1 width=0 borders=3,3,3,3\n"
    "patterns 0 common 0 combo 6,35,33,34 exborder 17 glyph 2 tab 35 scroll 13\n";

std::string FileBytes(const std::string& Path) { return testsupport::ReadFileBytes(Path); }

// Gives the manager a skin held in memory instead of on disk. The bytes have to be in the stored
// skin before SetSkinName, because setting the name is what loads it. Directory should hold no
// skin called "Default", so that the stored one is the sole source.
TManagerPtr LoadStored(const std::string& PackedBytes, const std::string& Directory) {
  // No owner is passed, so the returned pointer alone keeps the manager alive.
  TManagerPtr manager = rtl::CreateOwned<TsSkinManager>(nullptr);
  manager->SetSkinDirectory(Directory);
  // Add returns the collection's general item type. The cast relies on this collection making
  // TsStoredSkin items.
  skin::TsStoredSkin* stored = static_cast<skin::TsStoredSkin*>(manager->InternalSkins()->Add());
  stored->SetName("Default");
  // The length comes from the string's size, not from a terminator, since packed data can contain
  // zero bytes.
  stored->Data()->WriteBuffer(PackedBytes.data(), rtl::NativeInt(PackedBytes.size()));
  manager->SetSkinName("Default");
  return manager;
}

TEST(SkinLoad, DefaultSkinFromFolderPackedFileAndStoredSkinGivesOneDump) {
  // An empty folder for the stored skin: nothing on disk can answer to the name "Default" there.
  testsupport::ScratchFolder empty;
  const TManagerPtr folder = LoadSkin(skintest::SkinsFolder(), "Default");
  const TManagerPtr packed = LoadSkin(skintest::PackedFolder(), "Default");
  const TManagerPtr stored = LoadStored(FileBytes(skintest::PackedDefault()), empty.Path());
  for (TsSkinManager* m : {folder.get(), packed.get(), stored.get()}) {
    EXPECT_TRUE(m->Active());
    EXPECT_TRUE(m->SkinData->Active);
    // All three are held against the same constant, which shows both that they agree with each
    // other and that they are right.
    EXPECT_EQ(Dump(m), kDefaultDump);
    // Stops here on null, because the next lines use the bitmap.
    ASSERT_NE(m->MasterBitmap, nullptr);
    EXPECT_EQ(m->MasterBitmap->Width(), 128);
    EXPECT_EQ(m->MasterBitmap->PixelFormat(), gui::pf32bit);
    EXPECT_EQ(m->SkinInfo(), "7.31");
  }
  EXPECT_FALSE(folder->SkinIsPacked);
  EXPECT_TRUE(packed->SkinIsPacked);
  EXPECT_TRUE(stored->SkinIsPacked);
  // The path tells where the skin was found: a folder skin names its own folder, a packed one the
  // folder its file lies in, and a stored one has no place on disk.
  EXPECT_EQ(folder->SkinData->SkinPath, skintest::SkinsFolder() + "Default/");
  EXPECT_EQ(packed->SkinData->SkinPath, skintest::PackedFolder());
  EXPECT_EQ(stored->SkinData->SkinPath, "");
  // The pictures are the same pixels whatever the source.
  for (size_t i = 0; i < folder->ma.size(); ++i) {
    // Entries in the master bitmap have no picture of their own to compare. Index i means the same
    // entry in both managers because their dumps are equal, image list included.
    if (!folder->ma[i].Bmp) continue;
    const auto& a = *folder->ma[i].Bmp;
    const auto& b = *packed->ma[i].Bmp;
    // Compared row by row, since ScanLine gives the start of one row. Four bytes per pixel takes
    // the pictures to be 32 bits deep.
    for (int y = 0; y < a.Height(); ++y)
      ASSERT_EQ(0, std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * 4)) << i << " row " << y;
  }
}

// ------------------------------------------------------- hue and saturation

// The colours a transform changes, in the order Dump lists them: every
// section's looks and gradient steps.
std::vector<rtl::Integer> SectionColors(TsSkinManager* M) {
  // Flattens the colours into one list of fixed order, so that position i means the same colour
  // before and after a transform, provided both skins have the same sections and steps. Unset font
  // colours are included as -1.
  std::vector<rtl::Integer> out;
  for (const auto& s : M->gd) {
    for (rtl::Integer c : {s.Color, s.HotColor, s.GlowColor, s.HotGlowColor}) out.push_back(c);
    for (const auto* f : {&s.FontColor, &s.HotFontColor}) out.insert(out.end(), f->begin(), f->end());
    for (const auto* steps : {&s.GradientArray, &s.HotGradientArray})
      for (const auto& step : *steps) out.insert(out.end(), {step.Color1, step.Color2});
  }
  // The shadow and border colours belong to the skin as a whole, not to a section, and go last.
  out.insert(out.end(), {M->SkinData->Shadow1Color, M->SkinData->BorderColor});
  return out;
}

// The untransformed skin gives the input and the engine's own colour functions give the expected
// output, so this test checks that the load applies them to each listed colour once and leaves the
// exceptions alone. The functions themselves are checked by fixed numbers at the end.
TEST(SkinLoad, HueAndSaturationChangeColoursAndPicturesByFormula) {
  const TManagerPtr plain = LoadSkin(skintest::PackedFolder(), "Default");
  const std::vector<rtl::Integer> before = SectionColors(plain.get());
  // Colour works on the description's colours, which have red in the low byte, and Pixel on bitmap
  // pixels, which have blue there. That is why one hue turn needs two functions. A null Pixel
  // leaves the pictures out of the case.
  struct Case {
    rtl::Integer Hue, Saturation;
    std::function<uint32_t(uint32_t)> Colour, Pixel;
  };
  // One transform per case, the other at 0, so a failure points to one of them. The saturation of
  // 150 also shows how values above 100 wrap: 150 mod 101 = 49 is the amount applied.
  const Case cases[] = {
      {120, 0, [](uint32_t c) { return skin::ChangeColorHue(120, c); },
       [](uint32_t p) { return skin::RotatePixelHue(120, p); }},
      {0, 150, [](uint32_t c) { return skin::ApplySaturation(c, 49); }, nullptr},  // 150 mod 101
  };
  for (const Case& c : cases) {
    // Changing either loads the skin again.
    TManagerPtr changed = LoadSkin(skintest::PackedFolder(), "Default");
    // Both settings are made before any colour or bitmap is read. Each change can load the skin
    // anew, and pointers taken earlier into the manager's data could then be stale.
    changed->SetHueOffset(c.Hue);
    changed->SetSaturation(c.Saturation);
    const std::vector<rtl::Integer> after = SectionColors(changed.get());
    // The loop below uses one index for both lists, so unequal lengths have to stop the test.
    ASSERT_EQ(after.size(), before.size());
    // Negative values are not RGB colours but marks such as -1 for "not set". They have to come
    // through unchanged: turned like a colour, an unset font colour would become a real one.
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(after[i], before[i] < 0 ? before[i] : rtl::Integer(c.Colour(uint32_t(before[i])))) << i;
    // The hot looks took the same change.
    for (const auto& s : changed->gd) EXPECT_EQ(s.Props[1].Color, s.HotColor);
    // The saturation case ends here; its effect on pictures is not compared.
    if (!c.Pixel) continue;
    // Pictures: every pixel but the key and the greys turns by the hue.
    gui::TBitmap* a = plain->MasterBitmap;
    gui::TBitmap* b = changed->MasterBitmap;
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x) {
        // A grey has three equal channels and so no hue to turn. The key pixel has to stay exactly
        // as it is, because it is recognised by its value and a turned key would show up as a
        // colour.
        const uint32_t p = skintest::At(a, x, y);
        const bool grey = skintest::Channel(p, 0) == skintest::Channel(p, 1) && skintest::Channel(p, 1) == skintest::Channel(p, 2);
        ASSERT_EQ(skintest::At(b, x, y), p == skin::clKeyPixel || grey ? p : c.Pixel(p)) << x << "," << y;
      }
  }
  // A colour of the description, worked out by hand: COMBOBTN's pure
  // white gradient start stays white; BUTTON's hot font colour 0x663300
  // (red 0, green 0x33, blue 0x66) turned by 120 degrees puts its blue into
  // red's place.
  EXPECT_EQ(skin::ChangeColorHue(120, 0xFFFFFF), 0xFFFFFFu);
  // Each channel moves on by one place: blue 0x66 becomes red, red 0 becomes green and green 0x33
  // becomes blue. With red in the low byte that is 0x330066.
  EXPECT_EQ(skin::ChangeColorHue(120, 0x663300), 0x330066u);
}

// ------------------------------------------------------ description rules

// A folder skin "S" in a scratch folder with this description (and the
// files given).
class DescriptionTest : public ::testing::Test {
 protected:
  // Writes the description and the pictures first and loads last, since the load reads them from
  // disk. The scratch folder lasts for the whole test: a second call replaces Options.dat, but
  // files written earlier stay beside it.
  TManagerPtr Load(const std::string& Description,
                   const std::vector<std::pair<std::string, std::string>>& Files = {}) {
    rtl::ForceDirectories(Folder / "S");
    testsupport::WriteFileBytes(Folder / "S/Options.dat", Description);
    for (const auto& [name, bytes] : Files) testsupport::WriteFileBytes(Folder / ("S/" + name), bytes);
    return LoadSkin(Folder.Path(), "S");
  }
  // The default skin's real master bitmap, 128 x 48. The rectangles in the descriptions below are
  // chosen for that size.
  std::string Master() const { return FileBytes(skintest::SkinsFolder() + "Default/MASTER.BMP"); }
  testsupport::ScratchFolder Folder;
};

// The GLOBALINFO section is empty and FORM gives one key, so each value checked here is what the
// load fills in by itself.
TEST_F(DescriptionTest, MissingKeysTakeTheirDefaults) {
  const auto m = Load("[GLOBALINFO]\r\n[FORM]\r\nCOLOR=255\r\n");
  ASSERT_EQ(m->gd.size(), 2u);
  // Sections keep their order in the description, so FORM follows GLOBALINFO at index 1.
  const skin::TsGeneralData& form = m->gd[1];
  EXPECT_EQ(form.States, 4);
  EXPECT_EQ(form.HotColor, 0xFFFFFF);
  EXPECT_EQ(form.GlowColor, 0xFFFFFF);
  EXPECT_EQ(form.FadingIterations, 5);
  EXPECT_EQ(form.FontColor[1], -1);
  EXPECT_EQ(m->SkinData->TitleHeight, 30);
  EXPECT_EQ(m->SkinData->MaxTitleHeight, 30);
  // A missing blur is -1, which keeps it apart from a blur of 0 that a skin may ask for, as does
  // -1 for an unset font colour above.
  EXPECT_EQ(m->SkinData->Shadow1Blur, -1);
  EXPECT_EQ(m->SkinData->Version, 0);
}

TEST_F(DescriptionTest, InheritedSystemColoursBecomeRgbAndLoopsEnd) {
  // clBtnFace (-16777201) written in a section stays as written; taken
  // through PARENTCLASS it becomes its RGB value. A and B name each other.
  const auto m = Load(
      "[BASE]\r\nFONTCOLOR=-16777201\r\nGLOW=7\r\n"
      "[CHILD]\r\nPARENTCLASS=BASE\r\n"
      "[OWN]\r\nPARENTCLASS=BASE\r\nFONTCOLOR=-16777201\r\n"
      "[A]\r\nPARENTCLASS=B\r\n[B]\r\nPARENTCLASS=A\r\n[SELF]\r\nPARENTCLASS=SELF\r\n");
  // Returns a copy of the section, so the fields can be read from the temporary. The name has to
  // exist: an index of -1 turned into size_t would lie far outside the list.
  const auto section = [&](const char* Name) { return m->gd[size_t(m->GetSectionIndex(Name))]; };
  // The number was written in BASE and CHILD merely inherits it, so the load resolves it to RGB.
  // OWN has the same parent but writes the number itself and keeps it.
  EXPECT_EQ(section("CHILD").FontColor[0], rtl::Integer(gui::ColorToRGB(gui::clBtnFace)));
  EXPECT_EQ(section("CHILD").GlowLevel, 7);
  EXPECT_EQ(section("OWN").FontColor[0], -16777201);
  // Neither A nor B has a GLOW, so the search goes from one to the other. It has to stop and leave
  // the default 0, as it does for SELF, which names itself as its parent.
  EXPECT_EQ(section("A").GlowLevel, 0);
  EXPECT_EQ(section("SELF").States, 4);
  // Looking up an image follows parents as well and has to end in the same loop, with -1 for no
  // such image.
  EXPECT_EQ(m->GetMaskIndex(m->GetSectionIndex("A"), "A", "BORDERSMASK"), -1);
}

TEST_F(DescriptionTest, ImageFormsMakeTheirEntries) {
  // The same picture file under names of any letter case; a PNG name with
  // a lower-case extension makes no entry.
  const std::string png = FileBytes(skintest::SkinsFolder() + "Default/BUTTON.PNG");
  // One key for each way to name an image: "!" with a file, count and mask rows, "!" with the file
  // alone, and "@", "~" and "#" with a rectangle of the master bitmap. The files are stored as
  // MASTER.BMP and button.png, in other letter case than the description writes them. LOWER is
  // missing from the expected list.
  const auto m = Load(
      "[GLOBALINFO]\r\nMASTERBITMAP=master.bmp\r\n"
      "[B]\r\nONE=!Button.PNG!3!1\r\nLOWER=!BUTTON.png!3!1\r\nSHORT=!BUTTON.PNG\r\n"
      "GLYPH=@0104,0000,0116,0006,2,0\r\nTEX=~0088,0000,0104,0016,03,1\r\nRECT=#(1,2,3,4)\r\n",
      {{"MASTER.BMP", Master()}, {"button.png", png}});
  // Defaults: a third of a frame (60 / 9, 20 / 6; 60 / 3, 20 / 3); a
  // missing count counts as 0 and becomes 1.
  EXPECT_EQ(MaskLines(m.get()), (std::vector<std::string>{
                                    "B.ONE own 60x20 R=0,0,60,20 count=3 rows=1 kind=0 draw=1 width=0 borders=6,3,6,3",
                                    "B.SHORT own 60x20 R=0,0,60,20 count=1 rows=0 kind=0 draw=1 width=0 borders=20,6,20,6",
                                    "B.GLYPH master R=104,0,116,6 count=2 rows=0 kind=2 draw=1 width=0 borders=0,0,0,0",
                                    "B.TEX master R=88,0,104,16 count=1 rows=1 kind=1 draw=3 width=0 borders=0,0,0,0",
                                    "B.RECT master R=1,2,3,4 count=1 rows=0 kind=0 draw=1 width=0 borders=0,0,0,0",
                                }));
}

TEST_F(DescriptionTest, DamagedValuesLoadClampedOrFail) {
  // Counts below one, negative rows and borders, rectangles reaching out
  // of the master bitmap (128 x 48) load within it.
  const auto m = Load(
      "[GLOBALINFO]\r\nMASTERBITMAP=MASTER.BMP\r\n"
      "[X]\r\nA=^0100,0040,9999,9999,0004,0004,0004,0004,0,9,1,0\r\n"
      "B=#(-5,-5,20,20)(-3,-2,-4,1)\r\nC=!EDGE.BMP!0!-1!0!-4!-4!-4!-4!1\r\n",
      {{"MASTER.BMP", Master()}, {"EDGE.BMP", FileBytes(skintest::SkinsFolder() + "Default/EDGE.BMP")}});
  // A starts at 100,40 and is cut to the bitmap's edge at 128,48. B's negative corner moves to
  // 0,0, and its unusable borders are replaced by a third of the frame, 20 / 3 = 6. C's count of 0
  // becomes 1, so its frame is the whole 30 x 20 picture and the thirds are 10 and 6.
  EXPECT_EQ(MaskLines(m.get()), (std::vector<std::string>{
                                    "X.A master R=100,40,128,48 count=1 rows=9 kind=0 draw=1 width=0 borders=4,4,4,4",
                                    "X.B master R=0,0,20,20 count=1 rows=0 kind=0 draw=1 width=0 borders=6,6,6,6",
                                    "X.C own 30x20 R=0,0,30,20 count=1 rows=0 kind=0 draw=1 width=0 borders=10,6,10,6",
                                }));
  // Percents beyond 0..100 load within them.
  const auto percents = Load("[Y]\r\nTRANSPARENCY=15987699\r\nIMAGEPERCENT=-5\r\nHOTIMAGEPERCENT=300\r\n");
  // Y is the sole section, so it has index 0. The three values reach past the range on both sides:
  // 15987699 and 300 come down to 100, and -5 goes up to 0.
  const skin::TsGeneralData& y = percents->gd[0];
  EXPECT_EQ(y.Transparency, 100);
  EXPECT_EQ(y.ImagePercent, 0);
  EXPECT_EQ(y.HotImagePercent, 100);
  // The copy in Props has to hold the limited value too, not the number as it was written.
  EXPECT_EQ(y.Props[0].Transparency, 100);
  // Strict numbers: a fixed column that is no number, or a value too short
  // for its columns, and a shadow offset that is no number fail the load.
  for (const char* bad : {"[GLOBALINFO]\r\nMASTERBITMAP=MASTER.BMP\r\n[X]\r\nA=@01x4,0000,0110,0006,1,0\r\n",
                          "[GLOBALINFO]\r\nMASTERBITMAP=MASTER.BMP\r\n[X]\r\nA=^0000,0000,0010,0010\r\n",
                          "[GLOBALINFO]\r\nSHADOW1OFFSET=abc\r\n"}) {
    // Made before the load, which is what raises the message, and made anew for each value so that
    // the count below starts from nothing.
    skintest::TBoxRecorder boxes;
    const auto failed = Load(bad, {{"MASTER.BMP", Master()}});
    // A load that fails leaves the manager without a skin name instead of keeping "S", so the name
    // tells whether the skin is in use.
    EXPECT_EQ(failed->SkinName(), "") << bad;
    ASSERT_EQ(boxes.Texts.size(), 1u) << bad;
    // The part of the message common to all three cases is searched for, as the rest can depend on
    // the bad value.
    EXPECT_NE(boxes.Texts[0].find("is not a valid integer value"), std::string::npos) << boxes.Texts[0];
  }
}

TEST_F(DescriptionTest, NamesOutsideTheSkinFolderAreMissingFiles) {
  // The same picture beside the folder, named by "..", by an absolute path
  // and by a drive; and a name inside a sub-folder, of another letter case.
  const std::string edge = FileBytes(skintest::SkinsFolder() + "Default/EDGE.BMP");
  // The picture lies one level above the skin's folder S. It exists and is valid, so a missing
  // entry is due to its place and not to a bad file.
  testsupport::WriteFileBytes(Folder / "OUT.BMP", edge);
  rtl::ForceDirectories(Folder / "S/Sub");
  testsupport::WriteFileBytes(Folder / "S/Sub/In.bmp", edge);
  // The "/" binds tighter than the "+", so B gets the full path of OUT.BMP as its value. E first
  // enters a folder that does exist and then climbs out of the skin by two levels, so looking at
  // the start of a name is not enough.
  const auto m = Load("[X]\r\nA=../OUT.BMP\r\nB=" + Folder / "OUT.BMP" + "\r\nC=C:\\OUT.BMP\r\nD=..\\OUT.BMP\r\n" +
                      "E=!Sub/../../OUT.BMP!1\r\nF=SUB\\IN.BMP\r\n");
  // Six names, one entry. F shows that a backslash separates folders and that letter case is
  // ignored in the folder part too: SUB\IN.BMP finds Sub/In.bmp. The refused names do not stop the
  // rest of the skin from loading.
  ASSERT_EQ(m->ma.size(), 1u);
  EXPECT_EQ(m->ma[0].PropertyName, "F");
}

TEST_F(DescriptionTest, PicturesTooLargeAreRefusedBeforeTheyAreDecoded) {
  // A PNG header of 5000 x 5000 pixels, and a JPEG whose frame says 4097 x
  // 4097 after a comment and stray bytes: refused by their headers alone.
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, at the first of which a plain literal would end. Width and
  // height are 0x00001388 = 5000 each. After the header there are just zeros, so a load that tried
  // to decode the picture would find no image data.
  std::string png = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0"s;
  png.resize(40, '\0');
  // The comment segment has length 4, which counts its two length bytes and "ab". Then come two
  // stray bytes, a fill byte and the frame header, whose height and width are 0x1001 = 4097. The
  // literal is split after \x04 because the letters "ab" would otherwise be read as more digits of
  // that escape.
  std::string jpeg = "\xFF\xD8\xFF\xFE\0\x04"s + "ab\x11\x22\xFF\xFF\xC0\0\x11\x08\x10\x01\x10\x01\x03"s;
  jpeg.resize(60, '\0');
  for (const auto& [value, name, bytes] :
       {std::tuple{"!BIG.PNG!1", "BIG.PNG", png}, std::tuple{"BIG.JPG", "BIG.JPG", jpeg}}) {
    skintest::TBoxRecorder boxes;
    Load(std::string("[X]\r\nA=") + value + "\r\n", {{name, bytes}});
    // Exactly one message per picture, and it gives the file name alone, without the "!" and the
    // count that surround it in the description.
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{std::string("The skin's image \"") + name + "\" is too large"});
  }
}

TEST_F(DescriptionTest, VersionNotices) {
  {
    // Declared in a block of its own so that it is gone before the next part makes another
    // recorder.
    skintest::TBoxRecorder boxes;
    Load("[GLOBALINFO]\r\nVERSION=8\r\n");
    ASSERT_EQ(boxes.Texts.size(), 1u);
    // With a start position of 0, rfind can match at the very beginning only, so this tests that
    // the text starts with these words and leaves the rest open.
    EXPECT_EQ(boxes.Texts[0].rfind("This version of the skin have not complete support by used ZezodIruvired", 0), 0u);
  }
  // The notice about an old version is shown only when the program was started with /ACTEST, so
  // the same skin is loaded without and with it.
  for (const bool asked : {false, true}) {
    const char* const argv[] = {"prog", "/ACTEST"};
    // The argument count decides what is seen: with 1 the list ends after the program's name, with
    // 2 the switch belongs to it. It has to be set before the load, which looks at it.
    rtl::SetCommandLine(asked ? 2 : 1, argv);
    skintest::TBoxRecorder boxes;
    Load("[GLOBALINFO]\r\nVERSION=6,5\r\n");  // not a number with a point: 0
    // Reset straight after the load and before the checks: a failing ASSERT leaves the function,
    // and the switch would then stay set for the tests that follow.
    rtl::SetCommandLine(0, nullptr);
    ASSERT_EQ(boxes.Texts.size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(boxes.Texts[0].rfind("You are using an old version of the \"S\" skin.", 0), 0u);
    }
  }
  skintest::TBoxRecorder boxes;
  // A version between the two notices loads silently. The temporary manager lives until the end of
  // this statement, so reading its SkinData here is fine.
  EXPECT_EQ(Load("[GLOBALINFO]\r\nVERSION=7.99\r\n")->SkinData->Version, 7.99);
  EXPECT_TRUE(boxes.Texts.empty());
}

TEST_F(DescriptionTest, JpegPicturesBySize) {
  // cjpeg makes the pictures: 1000 x 900 pixels stay a picture of the
  // pattern list, 1000 x 899 become a texture image.
  for (const auto& [name, height] : {std::pair{"BIG", 900}, std::pair{"SMALL", 899}}) {
    // The source picture goes beside the skin's folder, so only the JPEG made from it is part of
    // the skin.
    const std::string ppm = Folder / (std::string(name) + ".ppm");
    // A binary PPM: a short text header and then three bytes per pixel, 1000 x 900 x 3 = 2,700,000
    // bytes for the larger one. All bytes are 0x40, which makes the picture one even grey.
    testsupport::WriteFileBytes(ppm, "P6\n1000 " + std::to_string(height) + "\n255\n" +
                                         std::string(size_t(1000 * height * 3), char(0x40)));
    // The tool writes into this folder, so it has to exist before Load would make it.
    rtl::ForceDirectories(Folder / "S");
    ASSERT_TRUE(testsupport::RunTool("cjpeg", "libjpeg-turbo-progs",
                                     "-outfile " + Folder / ("S/" + std::string(name) + ".JPG") + " " + ppm));
  }
  // No files are passed, as the two JPEGs already lie in S. HOTPATTERN names its file in lower
  // case, although it is stored as SMALL.JPG.
  const auto m = Load("[FORM]\r\nPATTERN=BIG.JPG\r\nHOTPATTERN=small.jpg\r\n");
  // Large pictures go into the pattern list pa and smaller ones into the image list ma. The two
  // heights are one row apart, 900,000 pixels against 899,000, and so mark the border between the
  // lists from both sides.
  ASSERT_EQ(m->pa.size(), 1u);
  EXPECT_EQ(m->pa[0].PropertyName, "PATTERN");
  EXPECT_EQ(m->pa[0].Img->Height(), 900);
  ASSERT_EQ(m->ma.size(), 1u);
  EXPECT_EQ(m->ma[0].PropertyName, "HOTPATTERN");
  EXPECT_EQ(m->ma[0].ImageKind, skin::ikTexture);
  EXPECT_EQ(m->ma[0].Bmp->Height(), 899);
  // An even grey comes through JPEG compression unchanged, so an exact value can be expected. The
  // alpha byte is filled with FF, as JPEG has none.
  EXPECT_EQ(skintest::At(m->ma[0].Bmp.get(), 5, 5), 0xFF404040u);
  // Pictures in the pattern list have a lookup of their own, which gives a position in pa.
  EXPECT_EQ(m->GetPatternIndex(m->GetSectionIndex("FORM"), "FORM", "PATTERN"), 0);
}

TEST_F(DescriptionTest, CommonSectionsReplaceOrAddSections) {
  rtl::ForceDirectories(Folder / "S");
  testsupport::WriteFileBytes(Folder / "S/Options.dat",
                              "[FORM]\r\nCOLOR=255\r\nGLOW=3\r\nSTATES=2\r\n[BUTTON]\r\nCOLOR=1\r\n");
  TManagerPtr m = rtl::CreateOwned<TsSkinManager>(nullptr);
  m->SetSkinDirectory(Folder.Path());
  // The skin is loaded before the common sections are set, so the test covers adding them to a
  // skin already in use.
  m->SetSkinName("S");
  auto common = rtl::CreateOwned<rtl::TStringList>();
  // Mixes what a hand-written text may contain: blanks inside the brackets and around "=", a
  // parent in lower case, and a comment line that itself contains "=".
  common->SetText("[ BUTTON ]\r\nCOLOR = 65280\r\nPARENTCLASS=form\r\n; a comment = kept\r\n[NEW]\r\nHOTCOLOR=7\r\n");
  m->SetCommonSections(common.get());
  // The manager's copy is tidied: the blanks inside the brackets are gone. The comment line keeps
  // its blanks around "=", so it is not treated as a key with a value.
  EXPECT_EQ(m->CommonSections()->Strings(0), "[BUTTON]");
  EXPECT_EQ(m->CommonSections()->Strings(3), "; a comment = kept");
  // FORM, BUTTON and NEW: the common BUTTON is merged into the existing section at its old index
  // 1, not added as a second one, and NEW goes to the end. Indexes of the skin's own sections
  // therefore stay valid.
  ASSERT_EQ(m->gd.size(), 3u);
  const auto& button = m->gd[1];
  EXPECT_EQ(button.ClassName, "BUTTON");
  EXPECT_EQ(button.Color, 65280);
  EXPECT_EQ(button.GlowLevel, 3);  // from FORM, found without regard to case
  // FORM's STATES=2 is not taken over. BUTTON in the description names neither STATES nor a parent
  // and so already had 4, whereas GLOW above does come from the new parent.
  EXPECT_EQ(button.States, 4);     // from the description's own BUTTON
  EXPECT_EQ(m->gd[2].ClassName, "NEW");
  EXPECT_EQ(m->gd[2].HotColor, 7);
}

TEST(SkinLoad, ResolvingTheSkinDirectory) {
  // Relative names are resolved from the program's folder, not from the current directory. The
  // path ends in a delimiter, as the cases append "Skins/" directly.
  const std::string program = skin::ProgramFolder();
  // ExtractFilePath cuts after the last delimiter, so the one at the end has to go first: "/a/b/"
  // would give "/a/b/" again, while "/a/b" gives the parent "/a/".
  const std::string parent = rtl::ExtractFilePath(rtl::ExcludeTrailingPathDelimiter(program));
  // Backslashes and slashes mean the same in relative names. Full paths, also those with a drive
  // or a server, are kept as written inside, and each result ends in exactly one "/", which
  // replaces a backslash at the end.
  const std::pair<const char*, std::string> cases[] = {
      {"..\\Skins", parent + "Skins/"},
      {"../Skins/", parent + "Skins/"},
      {".\\Skins", program + "Skins/"},
      {"Skins", program + "Skins/"},
      {"/srv/skins", "/srv/skins/"},
      {"c:\\Skins", "c:\\Skins/"},
      {"\\\\server\\skins\\", "\\\\server\\skins/"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(skin::ResolveSkinDirectory(value), expected) << value;
}

}  // namespace

namespace {

// Title-button images keep their hue as BIKEEPHUE says; the judge is the
// same skin loaded without a hue offset. BICONMAX is moved into the master
// bitmap to check images lying there as well.
TEST(SkinHue, TitleButtonImagesKeepTheirHueAsTheSkinAsks) {
  // Stays alive for the whole test, because master and the images compared below are pointers into
  // it.
  const TManagerPtr plain = LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TBitmap* master = plain->MasterBitmap;
  ASSERT_NE(master, nullptr);
  // Two coloured places of the master bitmap, away from each other.
  auto coloured = [&](int FromX) -> win::POINT {
    // Goes row by row and stops where a 4 x 4 square would no longer fit, so the place found can
    // be used as a box of that size. FromX leaves out the columns to its left.
    for (int y = 0; y + 4 <= master->Height(); ++y)
      for (int x = FromX; x + 4 <= master->Width(); ++x) {
        const uint32_t p = skintest::At(master, x, y) & 0xFFFFFF;
        const int r = p & 0xFF, g = p >> 8 & 0xFF, b = p >> 16;
        // The largest channel has to exceed the smallest by more than 60, so that a turned hue
        // surely gives another pixel. A grey would look kept in every case, and the key colour is
        // passed over because it does not turn. The spread is the same whichever channel is called
        // r or b.
        if (p != 0xFF00FF && std::max({r, g, b}) - std::min({r, g, b}) > 60) return {x, y};
      }
    // Says that no such place was found; the two checks on x below stop the test then.
    return {-1, -1};
  };
  const win::POINT inBox = coloured(0);
  ASSERT_GE(inBox.x, 0);
  // Starts 8 columns on, while the box is 4 wide, so this place cannot lie inside it.
  const win::POINT outside = coloured(inBox.x + 8);
  ASSERT_GE(outside.x, 0) << "a second coloured place";
  const win::RECT box{inBox.x, inBox.y, inBox.x + 4, inBox.y + 4};

  // True when both bitmaps have equal pixels all over R, right and bottom edge excluded. R has to
  // lie within both, as the sizes are not checked.
  auto same = [](gui::TBitmap* A, gui::TBitmap* B, const win::RECT& R) {
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x)
        if (skintest::At(A, x, y) != skintest::At(B, x, y)) return false;
    return true;
  };
  auto whole = [](gui::TBitmap* B) { return win::RECT{0, 0, B->Width(), B->Height()}; };
  // Gives null both for a name that is not there and for an image in the master bitmap, which has
  // no bitmap of its own. Callers check for null before they compare.
  auto image = [](const TsSkinManager* M, const char* Name) -> gui::TBitmap* {
    const rtl::Integer i = M->FindMaskIndex("GLOBALINFO", Name);
    return i >= 0 ? M->ma[size_t(i)].Bmp.get() : nullptr;
  };
  // What each setting is to keep: 0 nothing, 1 all the buttons tested, 2 the close buttons only.
  // The value -1 behaves like 2.
  struct TCase {
    int KeepHue;
    bool CloseKept, OthersKept;
  } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {-1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.KeepHue);
    testsupport::ScratchFolder folder;
    skintest::CopyDefaultSkin(folder, {{"GLOBALINFO", "BIKEEPHUE=" + std::to_string(c.KeepHue)}});
    const std::string file = folder / "Default/Options.dat";
    std::string options = testsupport::ReadFileBytes(file);
    // The text has to match the default skin's line exactly. The check below guards the
    // replacement, since replace throws when it is given the "not found" position.
    const std::string from = "BICONMAX=!BICONMAX.BMP!3!1!2";
    ASSERT_NE(options.find(from), std::string::npos);
    // BICONMAX now lies in the 4 x 4 box of the master bitmap instead of in its own file. The box
    // is known to hold a coloured pixel, so a turned hue shows there.
    options.replace(options.find(from), from.size(),
                    "BICONMAX=#(" + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
                        std::to_string(box.right) + "," + std::to_string(box.bottom) + ")(1,0,0,1)");
    testsupport::WriteFileBytes(file, options);
    const TManagerPtr hued = LoadSkin(folder.Path(), "Default");
    // Set after loading, so the change of hue has to honour BIKEEPHUE when it is applied to a skin
    // already in use.
    hued->SetHueOffset(120);
    ASSERT_EQ(hued->HueOffset(), 120);
    // Stops if the setting did not arrive, since the comparisons below would then judge another
    // case than the one named.
    ASSERT_EQ(hued->SkinData->BIKeepHue, c.KeepHue);
    for (const char* name : {"BICONCLOSE", "SICONCLOSE", "BICONCLOSEGLOW0"}) {
      gui::TBitmap *a = image(hued.get(), name), *b = image(plain.get(), name);
      ASSERT_TRUE(a && b) << name;
      // Compared with the expected truth value and not just tested for equality, so images that
      // should turn but did not are caught as well.
      EXPECT_EQ(same(a, b, whole(b)), c.CloseKept) << name;
    }
    // BICONMAX is left out because it has no bitmap of its own here; it is judged by its box
    // further down. SICONHELP is left out because it is expected to change under each setting.
    for (const char* name : {"BICONMIN", "BICONNORM", "BICONHELP", "SICONMAX", "SICONMIN", "SICONNORM"}) {
      gui::TBitmap *a = image(hued.get(), name), *b = image(plain.get(), name);
      ASSERT_TRUE(a && b) << name;
      EXPECT_EQ(same(a, b, whole(b)), c.OthersKept) << name;
    }
    // Images never kept, and the rest of the master bitmap, always change.
    EXPECT_FALSE(same(image(hued.get(), "SICONHELP"), image(plain.get(), "SICONHELP"), whole(image(plain.get(), "SICONHELP"))));
    // The box follows the rule for the buttons other than close, even though the rest of the same
    // bitmap is turned.
    EXPECT_EQ(same(hued->MasterBitmap, master, box), c.OthersKept) << "BICONMAX in the master bitmap";
    // A rectangle of one pixel, at the second coloured place. It has to change under each setting,
    // which shows that keeping BICONMAX spares its box and not the whole master bitmap.
    EXPECT_FALSE(same(hued->MasterBitmap, master, {outside.x, outside.y, outside.x + 1, outside.y + 1}));
  }
}

}  // namespace
