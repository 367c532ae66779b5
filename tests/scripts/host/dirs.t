# Directory handles and the operations on names: opendir and its walk, chdir, mkdir,
# rmdir, rename, unlink, chmod, utime and truncate.

=== readdir lists every name as stored, dot entries included
# Names keep their case; the count shows nothing is missing or doubled.
--- file d/Mixed.TXT
--- file d/lower
--- script
opendir(D, "d") || die "opendir: $!";
@names = readdir(D);
closedir(D);
print scalar(@names), "\n";
%seen = ();
for (@names) { $seen{$_}++; }
for ("Mixed.TXT", "lower", ".", "..") { print "$_: $seen{$_}\n"; }
--- stdout
4
Mixed.TXT: 1
lower: 1
.: 1
..: 1

=== scalar reads, the rest as a list, the end, and rewinddir
--- file d/only
--- script
opendir(D, "d/") || die;
$first = readdir(D);
$second = readdir(D);
@rest = readdir(D);
print "rest after two: ", scalar(@rest), "\n";
$end = readdir(D);
print "at the end: ", defined($end) ? "defined" : "undef", "\n";
@again = readdir(D);
print "list at the end: ", scalar(@again), "\n";
rewinddir(D);
@all = readdir(D);
print "after rewind: ", scalar(@all), "\n";
--- stdout
rest after two: 1
at the end: undef
list at the end: 0
after rewind: 3

=== telldir and seekdir come back to the same name
--- file d/a
--- file d/b
--- file d/c
--- script
opendir(D, "d") || die;
readdir(D);
$pos = telldir(D);
$next = readdir(D);
readdir(D);
seekdir(D, $pos);
$again = readdir(D);
print $next eq $again ? "same\n" : "different: $next $again\n";
seekdir(D, -5);
$n = readdir(D);
print "before the start: ", defined($n) ? "a name" : "undef", "\n";
seekdir(D, 1000);
$n = readdir(D);
print "past the end: ", defined($n) ? "a name" : "undef", "\n";
--- stdout
same
before the start: a name
past the end: undef

=== the listing is fixed at opendir
--- file d/old
--- script
opendir(D, "d") || die;
open(F, ">d/new") || die;
close(F);
@n = readdir(D);
print scalar(@n), "\n";
opendir(D, "d") || die;
@n = readdir(D);
print scalar(@n), "\n";
--- stdout
3
4

=== opendir of a missing directory fails and unopened handles give undef
--- script
print opendir(D, "missing") ? "opened\n" : "failed: $!\n";
$n = readdir(D);
print defined($n) ? "read" : "undef", "\n";
$t = telldir(NEVER);
print defined($t) ? "tell" : "undef", " $!\n";
print opendir(F, "script.wk") ? "opened a file\n" : "a file: $!\n";
--- stdout
failed: No such file or directory
undef
undef Bad file descriptor
a file: Not a directory

=== closedir ends the walk
--- script
opendir(D, ".") || die;
closedir(D);
$n = readdir(D);
print defined($n) ? "still open\n" : "closed\n";
--- stdout
closed

=== chdir to a directory, to HOME without an argument, else to LOGDIR
--- file one/in-one
--- file two/in-two
--- file three/in-three
--- script
$top = `pwd`;
chop($top);
print chdir("one") ? "ok" : "failed", " ", -e "in-one" ? "in one" : "elsewhere", "\n";
$ENV{HOME} = "$top/two";
print chdir() ? "ok" : "failed", " ", -e "in-two" ? "in two" : "elsewhere", "\n";
$ENV{HOME} = "";
$ENV{LOGDIR} = "$top/three";
print chdir("") ? "ok" : "failed", " ", -e "in-three" ? "in three" : "elsewhere", "\n";
print chdir("$top/missing") ? "ok" : "failed: $!", "\n";
--- stdout
ok in one
ok in two
ok in three
failed: No such file or directory

=== mkdir, rmdir and rename
--- script
print mkdir("new", 0700), " ", -d "new" ? "dir" : "none", "\n";
@st = stat("new");
print "mode ", $st[2] & 0777, " (0700 is ", 0700, ")\n";
print mkdir("new", 0755), " $!\n";
print rename("new", "renamed"), " ", -d "renamed" ? "moved" : "not moved", "\n";
print rename("missing", "x"), "\n";
print rmdir("renamed"), " ", -e "renamed" ? "still there" : "gone", "\n";
mkdir("by_default", 0777);
$_ = "by_default";
$r = rmdir;
print $r, " ", -e "by_default" ? "still there" : "gone", "\n";
print rmdir("missing"), " $!\n";
--- stdout
1 dir
mode 448 (0700 is 448)
0 File exists
1 moved
0
1 gone
1 gone
0 No such file or directory

=== unlink counts the files it removed and never removes a directory without -U
--- file a
--- file b
--- file d/inside
--- script
print unlink("a", "missing", "b", "d"), "\n";
print -e "a" || -e "b" ? "left\n" : "removed\n";
print -d "d" ? "directory kept\n" : "directory gone\n";
$_ = "none";
print unlink(), "\n";
--- stdout
2
removed
directory kept
0

=== chmod and utime over lists of names
--- file a
--- file b
--- script
print chmod(0640, "a", "b", "missing"), "\n";
@st = stat("b");
print $st[2] & 07777, " (0640 is ", 0640, ")\n";
print chmod(0600), "\n";
print utime(1000000000, 1200000000, "a", "missing"), "\n";
@st = stat("a");
print "$st[8] $st[9]\n";
print utime(1, 2), "\n";
--- stdout
2
416 (0640 is 416)
0
1
1000000000 1200000000
0

=== truncate a name and an open handle
--- file f
0123456789
--- file g
abcdefghij
--- script
print truncate("f", 4) ? "ok" : "failed", " ", -s "f", "\n";
open(G, "+<g") || die;
print G "XY";
print truncate(G, 3) ? "ok" : "failed", " ", -s "g", "\n";
close(G);
open(G, "g");
print <G>, "\n";
print truncate("missing", 0) ? "ok" : "failed: $!", "\n";
print truncate(NOTOPEN, 0) ? "ok" : "failed: $!", "\n";
--- stdout
ok 4
ok 3
XYc
failed: No such file or directory
failed: Bad file descriptor

=== a directory handle made local is released when its scope ends
# The sanitizer build reports the listing as lost if the handle's end forgets it.
--- file d/x
--- script
opendir(D, "d") || die;
sub walk { local(*D); opendir(D, ".") || die; $first = readdir(D); return 1; }
&walk;
@rest = readdir(D);
print scalar(@rest), " names left in d\n";
--- stdout
3 names left in d
