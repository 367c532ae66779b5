# Pipes to and from commands, back-quotes, and what happens when a pipe's reader goes
# away early. No pipe leaves a file behind: they are real pipes, not files.

=== a write pipe to sort has all its input when close returns
--- script
open(S, "| sort") || die "open: $!";
print S "pear\napple\nfig\n";
print "close: ", close(S) ? "ok" : "failed", "\n";
print "after\n";
--- stdout
apple
fig
pear
close: ok
after

=== a read pipe from a command that fails gives its output, and close reports it
# The command's failure shows at close: the result is false and $? is -1.
--- script
open(P, "echo partial; exit 3 |") || die "open: $!";
@lines = <P>;
print "read: @lines";
$ok = close(P);
print "close: ", $ok ? "ok" : "failed", " status $?\n";
open(P, "true |") || die;
@lines = <P>;
print "lines: ", scalar(@lines), " close: ", close(P) ? "ok" : "failed", " status $?\n";
--- stdout
read: partial
close: failed status -1
lines: 0 close: ok status 0

=== back-quotes of a failing command
--- script
$out = `echo some; exit 2`;
print "out=[$out] status $?\n";
@l = `printf 'a\nb\n'`;
print scalar(@l), " lines, status $?\n";
--- stdout
out=[some
] status -1
2 lines, status 0

=== a write pipe whose reader exits early does not end the script
# The prints fail (print is false, $! the broken-pipe error) instead of a signal ending
# the script before "after"; close reports the lost output.
--- script
open(P, "| head -1") || die;
for (1 .. 20000) { print P "x\n"; }
close(P);
print "after\n";
open(P, "| head -1") || die;
$failed = 0;
for ($i = 0; $i < 200000; $i++) {
    next if print P "line $i\n";
    $failed++;
    $err = $!;
}
print "failed prints: ", $failed > 0 ? "some" : "none", ", error: $err\n";
print "close: ", close(P) ? "ok" : "failed", " status $?\n";
print "still running\n";
--- stdout
x
after
line 0
failed prints: some, error: Broken pipe
close: failed status -1
still running

=== standard output whose reader has gone ends the script quietly
# The inner run is cut off by head: no message, and the status of a broken pipe.
--- env
WICK={wick}
--- script
$w = $ENV{WICK};
system("sh", "-c", "($w -e 'for (\$i = 0; \$i < 500000; \$i++) { print qq(line \$i\\n) } print STDERR qq(finished\\n)'; echo status \$? >&2) | head -2");
--- stdout
line 0
line 1
--- stderr
status 141

=== a script that ignores SIGPIPE sees its prints to a gone standard output fail
# It chose to handle the broken pipe itself, so the run is not ended for it.
--- env
WICK={wick}
--- script
$w = $ENV{WICK};
system("sh", "-c", "($w -e '\$SIG{PIPE} = q(IGNORE); for (\$i = 0; \$i < 500000; \$i++) { last unless print qq(line \$i\\n) } print STDERR qq(print failed: \$!\\n); exit 4'; echo status \$? >&2) | head -1");
--- stdout
line 0
--- stderr
print failed: Broken pipe
status 4

=== pipes, back-quotes, globs and system leave no file in TMP
--- file tmp/.keep
--- env
TMP=tmp
--- script
open(W, "| cat > /dev/null") || die;
print W "data\n";
close(W);
open(R, "echo hi |") || die;
$x = <R>;
close(R);
$y = `echo there`;
@g = <*.none>;
system("true");
system("echo x | cat > /dev/null");
opendir(D, "tmp") || die;
while ($n = readdir(D)) { print "$n\n" unless $n eq "." || $n eq ".."; }
--- stdout
.keep
