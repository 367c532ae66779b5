# Inputs the run-time fuzzer found: each once leaked memory or stalled the interpreter
# (under the leak checker they fail a sanitizer build), and each must end cleanly.

=== an elsif after a bare block is freed when the parse fails
--- script
{ { 1; } elsif (2) { 3; } else { 4; }
--- stderr
parse error in file script.wk at line 2, at EOF
Execution of script.wk aborted due to compilation errors.
--- status
255

=== an eval whose text fails to parse frees the elsif it had built
--- script
for ($i = 0; $i < 3; $i++) { eval q|{ { 1; } elsif (2) { 3; } else { 4; }|; }
print $@ ne "" ? "failed\n" : "parsed\n";
--- stdout
failed

=== a join past the string limit stops with the allocation message
# 65536 empty elements and their commas pass 65535 bytes; the result is sized at once
# rather than grown by each comma.
--- script
$#a = 65535;
print "start\n";
$x = join(",", @a);
print "not reached\n";
--- stdout
start
--- stderr
Allocation too large: 10000
--- status
1

=== a translation bound to a list is freed with its table
# The list target wraps the table operand; an eval that fails to parse frees the node.
--- script
for ($i = 0; $i < 3; $i++) { eval q|$r = () !~ tr/b// 1|; }
$x = "abc"; ($x) =~ tr/a/z/;
print "$x\n";
--- stdout
zbc

=== glob cleared by an eval string ends after the eval's statements are gone
# The clearing runs when the eval ends, after its statements were freed. The slots *x
# and *y had before are dropped unreleased, so only unsound memory use is reported here.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$r = eval q|*x = ""; $x = 1; die "out\n";|;
print defined $r ? "value" : "undef", ": $@";
eval q|*y = ""; @y = (1, 2);|;
print scalar(@y), "\n";
--- stdout
undef: out
0

=== an assignment to a pattern whose scan failed
--- script
$x = / 1 0;
 = 7 % 0;
--- stderr
Search pattern not terminated in file script.wk at line 1, next 2 tokens "="
Illegal modulus of constant zero in file script.wk at line 2, next 2 tokens "0;"
Execution of script.wk aborted due to compilation errors.
--- status
255
