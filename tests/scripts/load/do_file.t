# do FILE: like require, but run every time, and a failure is no error: the value is
# undefined and $@ holds the message of a compilation or run-time error.
# Catches a failure that escapes do FILE, or a file not run again each time.

=== the value is the file's last value, and the file runs every time
--- script
for (1 .. 2) { print do "./count.wk", "\n"; }
print "runs: $runs\n";
--- file count.wk
$runs++;
"value $runs";
--- stdout
value 1
value 2
runs: 2

=== a missing file gives undef without an error
--- script
$@ = "left over";
$r = do "./missing.wk";
print defined $r ? "defined" : "undef", " [$@] ", ($! + 0 == 2 ? "no such file" : "other"), "\n";
@r = do "missing.wk";
print scalar(@r), "\n";
--- stdout
undef [] no such file
0

=== a syntax error gives undef with the message in $@
--- script
$r = do "./bad.wk";
print defined $r ? "defined\n" : "undef\n";
print $@;
print "goes on\n";
--- file bad.wk
$ok = 1;

$x = + ;
--- stdout
undef
parse error in file ./bad.wk at line 3, next 2 tokens "+ ;"
goes on

=== a die in the file gives undef with the file's position in $@
--- script
@r = do "./dies.wk";
print scalar(@r), " $@";
--- file dies.wk
$x = 1;
die "from the file";
--- stdout
0 from the file at ./dies.wk line 2.

=== a file that ran to a true value is recorded in %INC
--- script
do "./yes.wk";
do "./no.wk";
print defined $INC{"./yes.wk"} ? "yes.wk recorded\n" : "yes.wk missing\n";
print defined $INC{"./no.wk"} ? "no.wk recorded\n" : "no.wk not recorded\n";
--- file yes.wk
1;
--- file no.wk
0;
--- stdout
yes.wk recorded
no.wk not recorded

=== do searches @INC for a plain name
--- script
@INC = ("lib");
print do "found.wk", "\n";
--- file lib/found.wk
"from lib";
--- stdout
from lib

=== do inside a subroutine sees the caller's package and leaves locals alone
--- script
$v = "global";
sub load { local($v) = "local"; do "./show.wk"; }
print &load, " then $v\n";
--- file show.wk
"saw $v";
--- stdout
saw local then global
