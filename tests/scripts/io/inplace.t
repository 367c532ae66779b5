# In-place editing with -i: with and without a backup suffix, the kept file mode, files
# that are skipped, "-" in @ARGV, an edit ended early, and a new text that cannot be
# written, which must leave the original text in place.
# Catches an original text lost or clobbered when the edit fails, a backup or mode not kept,
# and -l chopping a real character off a last line that has no line end.

=== -i with a suffix keeps the old text in the backup
--- file x.txt
line 1
line 2
--- args
-i.bak -p script.wk x.txt
--- script
$_ = "new " . $_;
--- stdout
--- after x.txt
new line 1
new line 2
--- after x.txt.bak
line 1
line 2

=== -i without a suffix replaces the file and leaves nothing else behind
--- file x.txt
a
b
--- args
-i -p script.wk x.txt
--- script
$_ = "<" . $_;
--- after x.txt
<a
<b

=== several files, print goes to the file being edited, STDOUT stays the terminal's
--- file a
a1
--- file b
b1
--- args
-i.orig -n script.wk a b
--- script
print "$ARGV:$.:$_";
print STDOUT "saw $_";
--- stdout
saw a1
saw b1
--- after a
a:1:a1
--- after b
b:2:b1
--- after a.orig
a1
--- after b.orig
b1

=== the edited file keeps its mode
--- file x.txt
text
--- script
open(P, "chmod 640 x.txt |") || die;
close(P);
@ARGV = ("x.txt");
$^I = ".bak";
while (<>) { print "changed\n"; }
open(P, "stat -c %a x.txt x.txt.bak |") || die;
print STDOUT <P>;
--- stdout
640
640
--- after x.txt
changed

=== an existing backup file is replaced
--- file x.txt
current
--- file x.txt.bak
older backup
--- args
-i.bak -p script.wk x.txt
--- script
$_ = "edited\n";
--- after x.txt
edited
--- after x.txt.bak
current

=== a file that cannot be opened is reported and the others are edited
--- file b
b1
--- args
-i -p script.wk missing b
--- script
$_ = "+" . $_;
--- stderr
Can't open missing: No such file or directory
--- after b
+b1

=== a directory is not edited
--- file dir/f
x
--- file b
b1
--- args
-i -p script.wk dir b
--- script
$_ = "[" . $_;
--- stderr re
Can't do inplace edit: dir is not a regular file.*
--- after b
[b1

=== "-" in @ARGV edits standard input onto standard output
--- stdin
from stdin
--- args
-i -p script.wk -
--- script
$_ = "> " . $_;
--- stdout
> from stdin

=== an edit ended by last keeps what the script wrote
--- file x.txt
1
2
3
--- args
-i -n script.wk x.txt
--- script
print;
last if $. == 2;
--- after x.txt
1
2

=== an edit ended by a fatal error leaves the file under way as it was
# Only the half-written new text is dropped: a file whose edit had finished keeps its new
# text and its backup, the one under way keeps its old text and gets no backup.
--- file x.txt
1
2
--- file y.txt
3
4
--- args
-i.bak -p script.wk x.txt y.txt
--- script
die "stopped\n" if $_ eq "4\n";
$_ = "<$_";
--- stderr
stopped
--- status
255
--- after x.txt
<1
<2
--- after x.txt.bak
1
2
--- after y.txt
3
4
--- after y.txt.bak
missing

=== without a backup suffix a fatal error keeps the whole old text too
--- file x.txt
one
two
three
--- args
-i -p script.wk x.txt
--- script
$_ = "new $_";
$z = 1 / ($. - 2);
--- stderr
Illegal division by zero at script.wk line 2, <> line 2.
--- status
255
--- after x.txt
one
two
three

=== a new text that cannot be written leaves the original file untouched
# The file-size limit makes every write to a file fail.
--- nowrite
--- file x.txt
precious
--- args
-i -p script.wk x.txt
--- script
$_ = "lost " . $_;
--- stderr
Can't do inplace edit on x.txt: File too large, <> line 1.
--- after x.txt
precious

=== with a backup suffix a failed write also leaves the original under its name
--- nowrite
--- file x.txt
precious
--- file y.txt
also kept
--- args
-i.bak -p script.wk x.txt y.txt
--- script
$_ = "lost " . $_;
--- stderr
Can't do inplace edit on x.txt: File too large, <> line 1.
Can't do inplace edit on y.txt: File too large, <> line 2.
--- after x.txt
precious
--- after y.txt
also kept
--- after x.txt.bak
missing

=== a file in another directory is edited there
--- file sub/x.txt
inner
--- args
-i.bak -p script.wk sub/x.txt
--- script
$_ = "edited " . $_;
--- after sub/x.txt
edited inner
--- after sub/x.txt.bak
inner

=== -l removes only a line's terminator: a last line without one keeps its text
--- file x.txt nonl
one
two
--- args
-i -l -p script.wk x.txt
--- script
$_ = "<$_>";
--- after x.txt
<one>
<two>

=== -l with another separator, and a record with no terminator at all
--- file y.txt nonl
r1;r2;r3
--- args
-073 -l -n script.wk y.txt
--- script
print "[$_]";
--- stdout nonl
[r1];[r2];[r3];
