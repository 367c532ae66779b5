# The menu table: menu 0 is the bar and menus 1 to 9 its pull-downs; pal'HandleMenu and
# pal'Choice run them from the queued keys of the key script and give the chosen value.

=== the menu count follows the highest menu defined
--- script
print &pal'NewMenu(0, "&File", 0, "&Edit", 0), "\n";
print &pal'NewMenu(3, "x", 1), "\n";
print &pal'NewMenu(1, "a", 1, "b", 2), "\n";
print &pal'ResetMenus(), "\n";
print &pal'NewMenu(2, "only", 7), "\n";
--- stdout
1
4
4
1
3

=== menu numbers and argument counts are checked
--- script
eval { &pal'NewMenu(10, "a", 1); }; print $@;
eval { &pal'NewMenu(-1, "a", 1); }; print $@;
eval { &pal'NewMenu(1, "a", 1, "b"); }; print $@;
eval { &pal'HandleMenu(0, 0); }; print $@;
print &pal'NewMenu(9, "a", 1), "\n";
--- stdout
Check PAL function documentation in manual! at script.wk line 1.
Check PAL function documentation in manual! at script.wk line 2.
Check PAL function documentation in manual! at script.wk line 3.
Check PAL function documentation in manual! at script.wk line 4.
10

=== a menu chosen by queued keys
# Right opens Edit; Down passes the separator line of menu 2 to reach Paste.
--- file keys
RightKey
DownKey
EnterKey
EnterKey
EscKey
f
q
--- env
WICK_PAL_KEYS=keys
--- script
&pal'NewMenu(0, "&File", 0, "&Edit", 0);
&pal'NewMenu(1, "&Open", 11, "&Quit", 12);
&pal'NewMenu(2, "&Copy", 21, "-", 0, "&Paste", 22, "Cu&t", 23);
print &pal'HandleMenu(0, 0), "\n";
print &pal'HandleMenu(0, 0), "\n";   # Enter on the first item of the bar's first menu
print &pal'HandleMenu(1, 0), "\n";   # escape
print &pal'HandleMenu(0, 0), "\n";   # hot letters: File, then Quit
print &pal'HandleMenu(0, 0), "\n";   # the queue is empty: escape
--- stdout
22
11
-1
12
-1

=== the menu bar and its pull-down start where the arguments say
--- file keys
EnterKey
--- env
WICK_PAL_KEYS=keys
--- script
&pal'NewMenu(0, "&File", 0, "&Edit", 0);
&pal'NewMenu(1, "&Open", 11, "&Quit", 12);
&pal'NewMenu(2, "&Copy", 21, "&Paste", 22);
print &pal'HandleMenu(1, 1), "\n";
--- stdout
22

=== a choice gives the position of the item
--- file keys
DownKey
DownKey
EnterKey
UpKey
EnterKey
EnterKey
--- env
WICK_PAL_KEYS=keys
--- script
print &pal'Choice(100, 50, "one", "two", "three"), "\n";
print &pal'Choice(100, 50, "one", "two", "three"), "\n";
print &pal'Choice(100, 50, "one", "two"), "\n";
print &pal'Choice(100, 50, "one", "two"), "\n";
--- stdout
2
2
0
-1

=== menus leave the screen as it was
--- file keys
DownKey
EnterKey
--- env
WICK_PAL_KEYS=keys
--- script
&pal'ClrBlock(0, 0, 639, 40, 1);
&pal'NewMenu(0, "&File", 0);
&pal'NewMenu(1, "&Open", 11, "&Quit", 12);
$before = &pal'GetImage(0, 0, 300, 60);
print &pal'HandleMenu(0, 0), "\n";
$after = &pal'GetImage(0, 0, 300, 60);
&pal'SaveImage($before, "before.pcx");
&pal'SaveImage($after, "after.pcx");
open(A, "before.pcx"); open(B, "after.pcx");
read(A, $a, 30000); read(B, $b, 30000);
print $a eq $b ? "same\n" : "changed\n";
print length($a) > 128 ? "saved\n" : "empty\n";
--- stdout
12
same
saved
