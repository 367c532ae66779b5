# The dialog: its descriptor, items and 8192-byte pool, filled by queued keys and read
# back with pal'GetDialogItems, and the messages of dialogs that are not set up.

=== the pool counts labels, texts and type data
# 3 items take 6 bytes for their types; "&Name:" 7, its type data 8 and "abc" 4; ...
--- script
print &pal'NewDialog(300, 100, 3), "\n";
print &pal'AddDialogItem(0, 5, 5, 200, 14, "&Name:", 1, "abc", 10), "\n";
print &pal'AddDialogItem(1, 5, 25, 100, 14, "&Check", 3), "\n";
print &pal'AddDialogItem(2, 5, 45, 100, 14, "OK", 2, "42"), "\n";
print &pal'AddDialogItem(2, 5, 45, 100, 14, "", 8, 100), "\n";   # 1 + 16 + 12
print &pal'AddDialogItem(1, 5, 45, 100, 14, "", 7, "t", 5, "a|b"), "\n";  # 1 + 12 + 2 + 4
print &pal'AddDialogItem(0, 5, 45, 100, 14, "", 9), "\n";  # 1 + 4
print &pal'ResetDialog(), "\n";
print &pal'NewDialog(300, 100, 4000), "\n";
print &pal'AddDialogItem(0, 0, 0, 0, 0, "", 0), "\n";
--- stdout
1
8167
8160
8157
8128
8109
8104
0
1
191

=== a dialog filled by queued keys and read back
# The field loses a character and gains two, the check box is ticked, the list moves
# to its second entry, the combo box to its third, the second radio button is chosen.
--- file keys
BackKey
xy
TabKey
SpaceKey
TabKey
DownKey
TabKey
DownKey
DownKey
DownKey
TabKey
TabKey
TabKey
SpaceKey
EnterKey
--- env
WICK_PAL_KEYS=keys
--- script
&pal'NewDialog(400, 120, 7);
&pal'AddDialogItem(0, 10, 4, 200, 14, "&Name:", 1, "abc", 8);
&pal'AddDialogItem(1, 10, 24, 100, 14, "&Urgent", 3);
&pal'AddDialogItem(2, 250, 4, 120, 60, "Items", 8, 100);
&pal'AddDialogItem(3, 10, 44, 200, 14, "&Colour:", 7, "", 10, "red|green|blue");
&pal'AddDialogItem(4, 10, 70, 60, 14, "&OK", 2, "7");
&pal'AddDialogItem(5, 90, 70, 30, 14, "A", 5, "1");
&pal'AddDialogItem(6, 130, 70, 30, 14, "B", 5, "0");
&pal'SetDialogList(2, 0, 0, "apple", "fig", "pear");
print &pal'InitDialog(), "\n";
print &pal'HandleDialog(-1, -1, "Order") == $pal'DnOK ? "ok\n" : "not ok\n";
@v = &pal'GetDialogItems();
while (@v) { $n = shift(@v); $v = shift(@v); print "$n=$v\n"; }
--- stdout
1
ok
0=abxy
1=1
2=fig
3=2
5=0
6=1

=== buttons give their values and escape cancels
# Results are unsigned 16-bit numbers, as the DnOK and DnCancel constants are: the
# Cancel button's -3 reads 65533. A button's hot letter chooses it from another button.
--- file keys
TabKey
TabKey
EnterKey
EscKey
o
--- env
WICK_PAL_KEYS=keys
--- script
&pal'NewDialog(300, 80, 3);
&pal'AddDialogItem(0, 10, 4, 200, 14, "&Name:", 1, "", 8);
&pal'AddDialogItem(1, 10, 30, 60, 14, "&OK", 2, "5");
&pal'AddDialogItem(2, 80, 30, 80, 14, "&Cancel", 2, "-3");
&pal'InitDialog();
print &pal'HandleDialog(10, 10), "\n";
print &pal'HandleDialog(10, 10, "again"), "\n";
print &pal'HandleDialog(10, 10), "\n";
print &pal'HandleDialog(10, 10), "\n";   # the queue is empty: escape
--- stdout
65533
65534
5
65534

=== check boxes alone give pairs of item and mark
--- script
&pal'NewDialog(200, 60, 2);
&pal'AddDialogItem(0, 5, 5, 100, 14, "one", 3);
&pal'AddDialogItem(1, 5, 25, 100, 14, "two", 3);
&pal'InitDialog();
print &pal'SetDialogItems(0, 1, 1, 0), "\n";
print join(",", &pal'GetDialogItems()), "\n";
print &pal'SetDialogItems(0, 0, 1, "1x"), "\n";
print join(",", &pal'GetDialogItems()), "\n";
$last = &pal'GetDialogItems();
print "$last\n";
--- stdout
1
0,1,1,0
1
0,0,1,1
1

=== settings by type, and settings that fail
--- script
&pal'NewDialog(300, 100, 5);
&pal'AddDialogItem(0, 5, 5, 200, 14, "F:", 1, "", 20);
&pal'AddDialogItem(1, 5, 25, 60, 14, "N:", 6);
&pal'AddDialogItem(2, 150, 5, 100, 60, "L", 8, 80);
&pal'AddDialogItem(3, 5, 45, 60, 14, "text only", 0);
&pal'AddDialogItem(4, 5, 65, 200, 14, "C:", 7, "", 10, "x|y");
&pal'InitDialog();
&pal'SetDialogList(2, 0, 1, "pear", "apple");
print &pal'SetDialogItems(0, "hello", 1, 42, 2, "pear", 3, "ignored", 4, "y"), "\n";
print join(",", &pal'GetDialogItems()), "\n";
print &pal'SetDialogItems(2, "kiwi"), " ", &pal'SetDialogItems(9, 1), "\n";
print &pal'SetDialogItems(4, "z"), "\n";
print join(",", &pal'GetDialogItems()), "\n";
--- stdout
1
0,hello,1,42,2,pear,4,1
0 0
1
0,hello,1,42,2,pear,4,z

=== list entries are added, replaced and deleted
--- script
&pal'NewDialog(300, 100, 1);
&pal'AddDialogItem(0, 5, 5, 100, 60, "L", 8, 80);
&pal'InitDialog();
print &pal'SetDialogList(0, 0, 0, "b", "c"), "\n";
print &pal'SetDialogList(0, 1, 0, "a", 2, "d"), "\n";
print &pal'SetDialogList(0, 1, 9, "x"), "\n";
print &pal'SetDialogList(0, 2, 0, 0), "\n";   # the second delete finds one entry less
print join(",", &pal'GetDialogItems()), "\n";
print &pal'SetDialogList(0, 2, 5, 6), "\n";
print &pal'SetDialogList(0, 7, 0, "x"), "\n";   # an unknown mode does nothing
--- stdout
1
1
0
1
0,d
0
1

=== a dialog with nothing to read gives 0
--- script
&pal'NewDialog(200, 60, 1);
&pal'AddDialogItem(0, 5, 5, 100, 14, "label", 0);
&pal'InitDialog();
print scalar(&pal'GetDialogItems()), "\n";
--- stdout
0

=== dialogs that are not set up
--- script
eval { &pal'AddDialogItem(0, 0, 0, 0, 0, "", 0); }; print "add: $@";
eval { &pal'HandleDialog(0, 0); }; print "handle: $@";
eval { &pal'GetDialogItems(); }; print "get: $@";
print "init: ", &pal'InitDialog(), "\n";
&pal'NewDialog(200, 60, 2);
eval { &pal'AddDialogItem(2, 0, 0, 0, 0, "", 0); }; print "range: $@";
eval { &pal'AddDialogItem(-1, 0, 0, 0, 0, "", 0); }; print "range: $@";
eval { &pal'AddDialogItem(0, 0, 0, 0, 0, "", 7, "x"); }; print "combo: $@";
eval { &pal'AddDialogItem(0, 0, 0, 0, 0, "", 10); }; print "type: $@";
eval { &pal'SetDialogItems(0, 1); }; print "set: $@";
eval { &pal'HandleDialog(0, 0); }; print "handle: $@";
&pal'NewDialog(700, 60, 1);
&pal'InitDialog();
eval { &pal'HandleDialog(0, 0); }; print "show: $@";
&pal'NewDialog(200, 60, 1);
eval { &pal'AddDialogItem(0, 0, 0, 0, 0, "x" x 8190, 0); }; print "pool: $@";
print &pal'AddDialogItem(0, 0, 0, 0, 0, "x" x 8188, 0), "\n";
print &pal'AddDialogItem(0, 0, 0, 0, 0, "", 0), "\n";   # exactly full
eval { &pal'AddDialogItem(0, 0, 0, 0, 0, "", 0); }; print "pool: $@";
--- stdout
add: Check PAL function documentation in manual! at script.wk line 1.
handle: Check PAL function documentation in manual! at script.wk line 2.
get: Check PAL function documentation in manual! at script.wk line 3.
init: 0
range: Check PAL function documentation in manual! at script.wk line 6.
range: Check PAL function documentation in manual! at script.wk line 7.
combo: Check PAL function documentation in manual! at script.wk line 8.
type: Check PAL function documentation in manual! at script.wk line 9.
set: Check PAL function documentation in manual! at script.wk line 10.
handle: Check PAL function documentation in manual! at script.wk line 11.
show: Dialog show unsuccesful! at script.wk line 14.
pool: Out of private dialog data! at script.wk line 16.
1
0
pool: Out of private dialog data! at script.wk line 19.

=== an item added again after the dialog is initialised starts afresh
# Its list entries and typed text go with the old item.
--- script
&pal'NewDialog(300, 100, 1);
&pal'AddDialogItem(0, 5, 5, 100, 60, "L", 8, 80);
&pal'InitDialog();
&pal'SetDialogList(0, 0, 0, "a", "b");
print join(",", &pal'GetDialogItems()), "\n";
&pal'AddDialogItem(0, 5, 5, 200, 14, "F:", 1, "new", 10);
print join(",", &pal'GetDialogItems()), "\n";
&pal'AddDialogItem(0, 5, 5, 100, 60, "L", 8, 80);
print join(",", &pal'GetDialogItems()), "|\n";
--- stdout
0,a
0,new
0,|
