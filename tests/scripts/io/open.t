# open in every mode, duplication of handles and descriptors, pipes, close and its result,
# and re-opening the standard handles.
# Catches a mode parsed wrongly, a standard handle closed, or a descriptor not kept on re-open.

=== write, append and read back
# A truncating > or a non-appending >> would leave other text in the file.
--- file out.txt
old text
--- script
open(F, ">out.txt") || die "open: $!";
print F "one\n";
close(F) || die "close";
open(F, ">>out.txt") || die;
print F "two\n";
close(F);
open(F, "<out.txt") || die;
@l = <F>;
print scalar(@l), ": ", @l;
open(F, "out.txt") || die;
print "plain: ", scalar(<F>);
--- stdout
2: one
two
plain: one
--- after out.txt
one
two

=== white space around the name and after the mode is trimmed
--- file in.txt
data
--- script
open(F, "  in.txt  ") || die "read: $!";
print <F>;
open(F, ">  w.txt \t") || die "write: $!";
print F "w\n";
open(F, ">> w.txt  ") || die "append: $!";
print F "a\n";
close F;
open(F, "<   w.txt ") || die;
print <F>;
--- stdout
data
w
a
--- after w.txt
w
a

=== update modes read and write one stream
# +< keeps the text, +> empties the file first, +>> writes at the end.
--- file u.txt
abcdef
--- script
open(U, "+<u.txt") || die "+<: $!";
$x = <U>;
print "read: $x";
seek(U, 0, 0);
print U "AB";
close(U);
open(U, "+>v.txt") || die "+>: $!";
print U "fresh\n";
seek(U, 0, 0);
print "v: ", scalar(<U>);
close(U);
open(U, "+>>u.txt") || die "+>>: $!";
print U "tail\n";
seek(U, 0, 0);
print "u: ", scalar(<U>);
close(U);
--- stdout
read: abcdef
v: fresh
u: ABcdef
--- after u.txt
ABcdef
tail

=== a lone + is a file name
--- file +
plus file
--- script
open(F, "+") || die "no: $!";
print <F>;
--- stdout
plus file

=== - and >- are the standard streams and are never closed
--- stdin
from stdin
--- script
open(IN, "-") || die;
open(OUT, ">-") || die;
print OUT "to out\n";
close(OUT);
close(IN);
print "still open: ", scalar(<STDIN>);
--- stdout
to out
still open: from stdin

=== duplication by handle name and by descriptor
# Making a copy writes the original's pending output first; after that each handle has its
# own buffer (STDOUT's "fd:" line waits until the end).
--- stdin
line 1
line 2
--- script
open(IN, "<&STDIN") || die "dup STDIN: $!";
print "in: ", scalar(<IN>);
print "unbuffered order\n";
open(ONE, ">&1") || die "dup 1: $!";
print ONE "through 1\n";
close(ONE);
open(ERR, ">&STDERR") || die;
print ERR "through STDERR\n";
open(ALSO, ">& STDOUT") || die;
print "fd: ", fileno(ALSO) > 2 ? "new" : "old", "\n";
print ALSO "through STDOUT\n";
close(ALSO);
print "end\n";
--- stdout
in: line 1
unbuffered order
through 1
through STDOUT
fd: new
end
--- stderr
through STDERR

=== duplicating a handle that was never used fails with EINVAL
--- script
$r = open(D, "<&NEVERSEEN");
print defined($r) ? "defined" : "undef", "\n";
$! = 0;
open(D, ">&NEVERSEEN");
print $! + 0 == 22 ? "EINVAL" : "errno " . ($! + 0), "\n";
--- stdout
undef
EINVAL

=== open yields 1 and resets the line counter, failure yields undef and sets the error
--- file a.txt
1
2
--- script
open(F, "a.txt");
<F>; <F>;
print "before: $.\n";
$r = open(F, "a.txt");
print "result: $r, line $.\n";
$r = open(G, "no/such/file");
print defined($r) ? "defined" : "undef", " ", ($! ne "") ? "errno set" : "no errno", "\n";
--- stdout
before: 2
result: 1, line 0
undef errno set

=== close reports whether the handle was open
--- file a.txt
x
--- script
open(F, "a.txt");
$r1 = close(F);
$r2 = close(F);
$r3 = close(NEVER);
print "[$r1] [$r2] [$r3]\n";
--- stdout
[1] [] []

=== close without a handle closes the default output handle
--- script
open(F, ">f.txt") || die;
select(F);
print "into f\n";
close;
select(STDOUT);
print "done\n";
--- stdout
done
--- after f.txt
into f

=== pipes from and to commands
# The write pipe's command has all its input when close returns.
--- script
open(P, "echo from a command |") || die "read pipe: $!";
print "got: ", scalar(<P>);
print "close: ", close(P) ? "ok" : "failed", "\n";
open(P, "| cat > piped.txt") || die "write pipe: $!";
print P "into the pipe\n";
close(P);
open(F, "piped.txt") || die;
print "file: ", <F>;
open(P, "exit 3 |");
print "failing command: ", close(P) ? "ok" : "failed", "\n";
--- stdout
got: from a command
close: ok
file: into the pipe
failing command: failed

=== re-opening STDOUT keeps descriptor 1 for programs run later
# The command of the pipe writes to its inherited standard output.
--- script
open(SAVE, ">&STDOUT") || die;
open(STDOUT, ">out.txt") || die "reopen: $!";
print "into the file\n";
print "fd ", fileno(STDOUT), "\n";
open(CHILD, "| cat") || die;
print CHILD "from a child\n";
close(CHILD);
close(STDOUT);
open(STDOUT, ">&SAVE") || die;
print "back\n";
--- stdout
back
--- after out.txt
into the file
fd 1
from a child

=== a failed re-open of STDOUT keeps the old standard output
--- script
$r = open(STDOUT, ">no/such/dir/x");
print "still here: ", defined($r) ? "defined" : "undef", "\n";
--- stdout
still here: undef

=== re-opening a busy handle closes the old file first
--- file a.txt
first file
--- file b.txt
second file
--- script
open(F, "a.txt") || die;
open(F, "b.txt") || die;
print <F>;
open(W, ">w.txt") || die;
print W "kept\n";
open(W, ">w2.txt") || die;
open(R, "w.txt") || die;
print <R>;
--- stdout
second file
kept

=== the file name of open with one argument is the scalar of the same name
--- file data.txt
via the scalar
--- script
$F = "data.txt";
open F || die;
print <F>;
$G = "<data.txt";
open(G) || die;
print <G>;
--- stdout
via the scalar
via the scalar

=== a file name with a newline warns under -w
--- args
-w script.wk
--- script
$r = open(F, "bad\nname");
print defined($r) ? "defined\n" : "undef\n";
close(F);
--- stdout
undef
--- stderr
Unsuccessful open on filename containing newline at script.wk line 1.

=== STDOUT moves from a pipe to a file and back to the saved copy
# The pipe's command must have finished (and written) when STDOUT moves on.
--- script
open(SAVE, ">&STDOUT") || die;
open(STDOUT, "| cat > piped.txt") || die;
print "through the pipe\n";
open(STDOUT, ">file.txt") || die "re-open: $!";
print "into the file\n";
open(P, "piped.txt") || die;
$l = <P>;
open(STDOUT, ">&SAVE") || die;
print "pipe wrote: $l";
--- stdout
pipe wrote: through the pipe
--- after file.txt
into the file

=== duplication for reading by descriptor, for appending and for update
--- stdin
typed
--- file log
start
--- script
open(IN, "<&0") || die "<&0: $!";
print "from 0: ", scalar(<IN>);
open(LOG, ">>log") || die;
open(MORE, ">>&LOG") || die ">>&: $!";
print MORE "appended\n";
close(MORE);
close(LOG);
open(U, "+<log") || die;
open(V, "+<&U") || die "+<&: $!";
print "update copy: ", scalar(<V>);
--- stdout
from 0: typed
update copy: start
--- after log
start
appended

=== re-opening STDERR sends warnings and the errors of programs to the file
--- script
open(STDERR, ">err.txt") || die;
warn "a warning\n";
print STDERR "printed\n";
open(P, "echo from a child >&2 |") || die;
<P>;
close(P);
print "done\n";
--- stdout
done
--- after err.txt
a warning
printed
from a child
