# The palmtop subroutines' argument checks: every count a subroutine refuses stops with
# "Check PAL function documentation in manual!", more than 20 arguments with "Too many
# arguments in PAL function!", and every count it takes runs; arguments read both as
# numbers and as text.

=== every refused count is a documentation error
# A count check missing from the table would let the call run and print "ran".
--- script
@cases = (
  "pal'AskYesNo()", "pal'AskYesNo(1,2)", "pal'PalInit(1)", "pal'PalDeInit(1)",
  "pal'MsgBox(1,2)", "pal'MsgBox(1,2,3,4)", "pal'MsgBox(1..6)",
  "pal'ShowFKeys(1..11)", "pal'ShowTopTime()", "pal'ShowTopTime(1,2,3)",
  "pal'Line(1,2,3)", "pal'Line(1..5)", "pal'Rectangle(1..4)", "pal'RevBlock(1..5)",
  "pal'ClrBlock(1..4)", "pal'WriteText(1,2)", "pal'OpenWin(1..5)", "pal'OpenWin(1..7)",
  "pal'CloseWin()", "pal'WinText(1,2,3)", "pal'NewMenu(0,1)", "pal'NewMenu(0)",
  "pal'NewMenu()", "pal'HandleMenu(1)", "pal'ResetMenus(1)", "pal'Choice(1,2)",
  "pal'FileSelect(1,2)", "pal'KeyWaiting(1)", "pal'GetKey(1)", "pal'NewDialog(1,2)",
  "pal'NewDialog(1..5)", "pal'ResetDialog(1)", "pal'AddDialogItem(1..6)",
  "pal'InitDialog(1)", "pal'HandleDialog(1)", "pal'SetDialogItems(1)",
  "pal'GetDialogItems(1)", "pal'SetDialogList(1,2,3)", "pal'WhichHp(1)",
  "pal'OpenMeter(1..5)", "pal'OpenMeter(1..8)", "pal'UpdateMeter(1)", "pal'CloseMeter(1,2)",
  "pal'GetImage(1,2)", "pal'GetImage(1,2,3)", "pal'GetImage(1..5)", "pal'PutImage(1,2,3)",
  "pal'SaveImage(1)", "pal'LoadPcx()", "pal'LoadPcx(1,2,3)", "pal'Scroll(1..6)",
  "pal'Scroll(1..8)", "pal'PlotDot(1)", "pal'GetDot(1)", "pal'SelectFont()",
  "pal'SetColor(1,2)", "pal'SetLineType()", "pal'SetMask(1,2)", "pal'SetMask(1..7)",
  "pal'SetMask(1..9)", "pal'SetPos(1)", "pal'SetRule()", "pal'LoadFont()",
  "pal'DiscardFont()", "pal'FontHeight()", "pal'TextOut(1..4)", "pal'TextExt(1)",
  "heapfree(1)", "stkfree(1)");
for $c (@cases) {
    eval "&$c; print 'ran ';";
    print "$c: $@";
}
--- stdout
pal'AskYesNo(): Check PAL function documentation in manual! at (eval) line 1.
pal'AskYesNo(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'PalInit(1): Check PAL function documentation in manual! at (eval) line 1.
pal'PalDeInit(1): Check PAL function documentation in manual! at (eval) line 1.
pal'MsgBox(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'MsgBox(1,2,3,4): Check PAL function documentation in manual! at (eval) line 1.
pal'MsgBox(1..6): Check PAL function documentation in manual! at (eval) line 1.
pal'ShowFKeys(1..11): Check PAL function documentation in manual! at (eval) line 1.
pal'ShowTopTime(): Check PAL function documentation in manual! at (eval) line 1.
pal'ShowTopTime(1,2,3): Check PAL function documentation in manual! at (eval) line 1.
pal'Line(1,2,3): Check PAL function documentation in manual! at (eval) line 1.
pal'Line(1..5): Check PAL function documentation in manual! at (eval) line 1.
pal'Rectangle(1..4): Check PAL function documentation in manual! at (eval) line 1.
pal'RevBlock(1..5): Check PAL function documentation in manual! at (eval) line 1.
pal'ClrBlock(1..4): Check PAL function documentation in manual! at (eval) line 1.
pal'WriteText(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'OpenWin(1..5): Check PAL function documentation in manual! at (eval) line 1.
pal'OpenWin(1..7): Check PAL function documentation in manual! at (eval) line 1.
pal'CloseWin(): Check PAL function documentation in manual! at (eval) line 1.
pal'WinText(1,2,3): Check PAL function documentation in manual! at (eval) line 1.
pal'NewMenu(0,1): Check PAL function documentation in manual! at (eval) line 1.
pal'NewMenu(0): Check PAL function documentation in manual! at (eval) line 1.
pal'NewMenu(): Check PAL function documentation in manual! at (eval) line 1.
pal'HandleMenu(1): Check PAL function documentation in manual! at (eval) line 1.
pal'ResetMenus(1): Check PAL function documentation in manual! at (eval) line 1.
pal'Choice(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'FileSelect(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'KeyWaiting(1): Check PAL function documentation in manual! at (eval) line 1.
pal'GetKey(1): Check PAL function documentation in manual! at (eval) line 1.
pal'NewDialog(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'NewDialog(1..5): Check PAL function documentation in manual! at (eval) line 1.
pal'ResetDialog(1): Check PAL function documentation in manual! at (eval) line 1.
pal'AddDialogItem(1..6): Check PAL function documentation in manual! at (eval) line 1.
pal'InitDialog(1): Check PAL function documentation in manual! at (eval) line 1.
pal'HandleDialog(1): Check PAL function documentation in manual! at (eval) line 1.
pal'SetDialogItems(1): Check PAL function documentation in manual! at (eval) line 1.
pal'GetDialogItems(1): Check PAL function documentation in manual! at (eval) line 1.
pal'SetDialogList(1,2,3): Check PAL function documentation in manual! at (eval) line 1.
pal'WhichHp(1): Check PAL function documentation in manual! at (eval) line 1.
pal'OpenMeter(1..5): Check PAL function documentation in manual! at (eval) line 1.
pal'OpenMeter(1..8): Check PAL function documentation in manual! at (eval) line 1.
pal'UpdateMeter(1): Check PAL function documentation in manual! at (eval) line 1.
pal'CloseMeter(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'GetImage(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'GetImage(1,2,3): Check PAL function documentation in manual! at (eval) line 1.
pal'GetImage(1..5): Check PAL function documentation in manual! at (eval) line 1.
pal'PutImage(1,2,3): Check PAL function documentation in manual! at (eval) line 1.
pal'SaveImage(1): Check PAL function documentation in manual! at (eval) line 1.
pal'LoadPcx(): Check PAL function documentation in manual! at (eval) line 1.
pal'LoadPcx(1,2,3): Check PAL function documentation in manual! at (eval) line 1.
pal'Scroll(1..6): Check PAL function documentation in manual! at (eval) line 1.
pal'Scroll(1..8): Check PAL function documentation in manual! at (eval) line 1.
pal'PlotDot(1): Check PAL function documentation in manual! at (eval) line 1.
pal'GetDot(1): Check PAL function documentation in manual! at (eval) line 1.
pal'SelectFont(): Check PAL function documentation in manual! at (eval) line 1.
pal'SetColor(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'SetLineType(): Check PAL function documentation in manual! at (eval) line 1.
pal'SetMask(1,2): Check PAL function documentation in manual! at (eval) line 1.
pal'SetMask(1..7): Check PAL function documentation in manual! at (eval) line 1.
pal'SetMask(1..9): Check PAL function documentation in manual! at (eval) line 1.
pal'SetPos(1): Check PAL function documentation in manual! at (eval) line 1.
pal'SetRule(): Check PAL function documentation in manual! at (eval) line 1.
pal'LoadFont(): Check PAL function documentation in manual! at (eval) line 1.
pal'DiscardFont(): Check PAL function documentation in manual! at (eval) line 1.
pal'FontHeight(): Check PAL function documentation in manual! at (eval) line 1.
pal'TextOut(1..4): Check PAL function documentation in manual! at (eval) line 1.
pal'TextExt(1): Check PAL function documentation in manual! at (eval) line 1.
heapfree(1): Check PAL function documentation in manual! at (eval) line 1.
stkfree(1): Check PAL function documentation in manual! at (eval) line 1.

=== every accepted count runs
--- script
@cases = ("pal'ShowFKeys()", "pal'ShowFKeys(1..10)", "pal'MsgBox('t','x','OK')",
  "pal'MsgBox('t','x','OK','y','z')", "pal'ShowTopTime('x')", "pal'ShowTopTime('x',1)",
  "pal'OpenMeter(1,10,10,100,0,10)", "pal'OpenMeter(2,10,10,100,0,10,'m')",
  "pal'GetImage(0,0,9,9)", "pal'GetImage('none.pcx')", "pal'LoadPcx('none')",
  "pal'LoadPcx('none',1)", "pal'SetMask('abcdefgh')", "pal'SetMask(1..8)",
  "pal'PlotDot(1,2)", "pal'PlotDot(1..20)", "pal'FreeImage()", "pal'Choice(1,2,'a')",
  "pal'Choice(1,2,3..20)", "pal'NewDialog(1,2,3)", "pal'NewDialog(1,2,3,4)",
  "pal'SetDialogList(0,0,0,'a')", "pal'SetDialogList(0,1,0,'a',1,'b')",
  "pal'NewMenu(0,'a',1)", "pal'NewMenu(1,'a',1,'b',2)", "pal'HandleMenu(0,0)",
  "pal'ResetMenus()", "pal'WhichHp()", "pal'KeyWaiting()", "pal'GetKey()",
  "pal'PalInit()", "pal'PalDeInit()", "heapfree()", "stkfree()");
for $c (@cases) {
    eval "&$c;";
    print "$c: ", $@ eq '' ? "ok\n" : $@;
}
--- stdout
pal'ShowFKeys(): ok
pal'ShowFKeys(1..10): ok
pal'MsgBox('t','x','OK'): ok
pal'MsgBox('t','x','OK','y','z'): ok
pal'ShowTopTime('x'): ok
pal'ShowTopTime('x',1): ok
pal'OpenMeter(1,10,10,100,0,10): ok
pal'OpenMeter(2,10,10,100,0,10,'m'): ok
pal'GetImage(0,0,9,9): ok
pal'GetImage('none.pcx'): ok
pal'LoadPcx('none'): ok
pal'LoadPcx('none',1): ok
pal'SetMask('abcdefgh'): ok
pal'SetMask(1..8): ok
pal'PlotDot(1,2): ok
pal'PlotDot(1..20): ok
pal'FreeImage(): ok
pal'Choice(1,2,'a'): ok
pal'Choice(1,2,3..20): ok
pal'NewDialog(1,2,3): ok
pal'NewDialog(1,2,3,4): ok
pal'SetDialogList(0,0,0,'a'): ok
pal'SetDialogList(0,1,0,'a',1,'b'): ok
pal'NewMenu(0,'a',1): ok
pal'NewMenu(1,'a',1,'b',2): ok
pal'HandleMenu(0,0): ok
pal'ResetMenus(): ok
pal'WhichHp(): ok
pal'KeyWaiting(): ok
pal'GetKey(): ok
pal'PalInit(): ok
pal'PalDeInit(): ok
heapfree(): ok
stkfree(): ok

=== more than twenty arguments
# The limit is checked before the count: FreeImage takes any count up to 20.
--- script
eval "&pal'FreeImage(1..21);"; print $@;
eval "&pal'Choice(0,0,1..19);"; print $@;
eval "&pal'PlotDot(1..21);"; print $@;
eval "&pal'FreeImage(1..20);"; print $@;
--- stdout
Too many arguments in PAL function! at (eval) line 1.
Too many arguments in PAL function! at (eval) line 1.
Too many arguments in PAL function! at (eval) line 1.
Invalid PAL image handle at (eval) line 1.

=== a refused count outside eval ends the script
--- script
&pal'Line(1, 2, 3);
print "not reached\n";
--- stderr
Check PAL function documentation in manual! at script.wk line 1.
--- status
255

=== arguments are numbers and texts at once
# "2571xyz" is the medium font as a number; "12abc" is five characters as text.
--- script
print &pal'TextExt("2571xyz", "12abc"), "\n";
print &pal'TextExt(" +4108", "ab"), "\n";
print &pal'FontHeight("-0"), " ", &pal'FontHeight(""), "\n";
&pal'SetColor(1);
&pal'PlotDot("70003abc", "5 dots");  # 70003 wraps to 4467 on a 16-bit int: off the screen
&pal'PlotDot("65539", "5");          # 65539 wraps to 3
print &pal'GetDot(3, 5), &pal'GetDot(4, 5), "\n";
--- stdout
50
32
8 8
10

=== a script that never mentions them sees no palmtop names
# Without eval, require, do FILE or format only the names the script uses are made: a
# name built at run time finds nothing, one written in the script is there.
--- script
$name = "pal'" . "Line";
print defined(&pal'GetKey) ? "getkey\n" : "no getkey\n";
&$name(1, 2, 3, 4);
--- stdout
getkey
--- stderr
Undefined subroutine "pal'Line" called at script.wk line 3.
--- status
255
