# Assigning to *name and localising it: the slots a name is given for a block go back
# when the block ends, but never slots another name still uses. A name that becomes an
# alias drops the slots it had without releasing them (something may still refer to
# them), so the first two cases switch off the leak report and check only that memory is
# used soundly; the last one is leak-checked.

=== local glob aliased to another name leaves that name's slots alone
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$y = 5; @y = (1, 2); %y = ('k', 'v');
{ local(*x); *x = *y; $x = 6; }
print "$y @y $y{'k'}\n";
{ local(*x); *x = 'y'; }
print "$y @y $y{'k'}\n";
--- stdout
6 1 2 v
6 1 2 v

=== a name aliased to a local glob keeps the slots after the block
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
{ local(*x); $x = 3; @x = (4, 5); *z = *x; }
print "$z @z\n";
{ *w = ""; $w = 7; *v = *w; }
print "$v\n";
--- stdout
3 4 5
7

=== local glob in a called subroutine, many times
--- script
$x = 'kept'; @x = (1, 2);
sub f { local(*x); $x = $_[0]; @x = (9) x $_[0]; return $x; }
for ($i = 1; $i <= 200; $i++) { $sum += &f($i); }
{ local(*x) = *x; }
print "$sum $x @x\n";
--- stdout
20100 kept 1 2

=== a foreach variable renewed by *x = "" inside the loop
# The loop puts its variable back through the slot it saved in the name's body, which
# the renewal reuses. The values it dropped are not released (leak report off).
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$x = 'kept'; @a = (1, 2, 3);
foreach $x (@a) { *x = ""; $x = 5; $n++; if ($n == 2) { redo; } }
print "$x $n @a\n";
foreach $x (@a) { local(*x); $x = 6; }
print "$x @a\n";
--- stdout
kept 4 1 2 3
kept 1 2 3
