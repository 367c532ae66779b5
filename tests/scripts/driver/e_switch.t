# The -e lines become a temporary script in the current directory, removed again.

=== two e lines and arguments
# The runner fails the case if a wkXXXXXX file is left in the directory.
--- args
-e 'print 1;' -e 'print 2;' first second
--- stdout

=== e line with nothing after it
--- args
-e
--- stdout

=== e lines that cannot be written
# A failed write of the temporary script is reported and the file is removed.
--- args
-e 'print 1;'
--- nowrite
--- stderr
Can't write to temp file for -e: File too large.
--- status
27
