# The -e lines become a temporary script in the current directory, removed again.
# Catches a temporary script left behind or one that cannot be written unreported.

=== two e lines and arguments
# Each -e is one line of the script; the arguments after the switches are the script's,
# $0 names the temporary file, and the runner fails the case if it is left behind.
--- args
-e 'print 1, "\n";' -e 'print "$0 @ARGV\n";' first second
--- stdout re
1
wk\w{6} first second

=== e line with nothing after it
# A trailing -e adds an empty line: an empty script runs and succeeds.
--- args
-e
--- stdout
--- status
0

=== e lines that cannot be written
# A failed write of the temporary script is reported and the file is removed.
--- args
-e 'print 1;'
--- nowrite
--- stderr
Can't write to temp file for -e: File too large.
--- status
27
