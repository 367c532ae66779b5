# Message boxes in their three- and five-argument forms, the yes/no question and the
# file selector, driven by the key script.

=== the three-argument form gives the button chosen
--- file keys
RightKey
EnterKey
m
EscKey
--- env
WICK_PAL_KEYS=keys
--- script
print &pal'MsgBox("Title", "first line|second line", "&Yes|&No|&Maybe"), "\n";
print &pal'MsgBox("Title", "text", "&Yes|&No|&Maybe"), "\n";
print &pal'MsgBox("Title", "text", "&Yes|&No"), "\n";
print &pal'MsgBox("Title", "text", "OK"), "\n";
--- stdout
1
2
-1
-1

=== the five-argument form takes an answer, given back in list context
--- file keys
Alice
EnterKey
Bob
BackKey
EnterKey
--- env
WICK_PAL_KEYS=keys
--- script
@r = &pal'MsgBox("Name", "Who are you?", "&OK|&Cancel", "(type a name)", "");
print join("|", @r), "\n";
$r = &pal'MsgBox("Name", "Again?", "&OK", "", "");
print "$r\n";
--- stdout
0|Alice
0

=== the joined text of the five-argument form has a limit
--- script
eval { &pal'MsgBox("t", "a" x 1000, "OK", "b" x 21, ""); }; print $@ eq '' ? "fits\n" : $@;
eval { &pal'MsgBox("t", "a" x 1000, "OK", "b" x 21, "c"); }; print $@;
--- stdout
fits
Check PAL function documentation in manual! at script.wk line 2.

=== yes or no
--- file keys
y
n
EnterKey
RightKey
EnterKey
--- env
WICK_PAL_KEYS=keys
--- script
for (1 .. 5) { print &pal'AskYesNo("Sure?"); }
print "\n";
--- stdout
10100

=== the file selector gives the name chosen or 0
--- file b.txt

--- file a.txt

--- file c.dat

--- file keys
DownKey
EnterKey
EscKey
--- env
WICK_PAL_KEYS=keys
--- script
print &pal'FileSelect("Open", ".", "*.txt"), "\n";
print &pal'FileSelect("Open", ".", "*"), "\n";
print &pal'FileSelect("Open", "no-such-dir", "*"), "\n";
--- stdout
./b.txt
0
0
