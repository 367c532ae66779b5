# -d: the hook DB'DB before each statement while $DB'single asks for it, and calls of
# subroutines through DB'sub with the called name in $DB'sub.
# Catches a hook that runs when nothing asks for it or is decided too late, and a call
# that bypasses DB'sub or names the wrong subroutine.

=== the debugger hook runs only while the debugger asks for it
# Statements run without calling DB'DB until $DB'single is set, and again after it is
# cleared; the hook of a statement is decided before the statement runs.
--- args
-d {script}
--- env
WICKDB=sub DB'DB { print "hook\n"; }
--- script
print "a\n";
$DB'single = 1;
print "b\n";
$DB'single = 0;
print "c\n";
--- stdout
a
hook
b
hook
c

=== a call under the debugger needs DB'sub
--- args
-d {script}
--- env
WICKDB=sub DB'DB { }
--- script
sub f { print "f\n"; }
&f(1);
--- stderr
No DBsub routine at script.wk line 2.
--- status
255

=== a call under the debugger goes through DB'sub with the name in $DB'sub
--- args
-d {script}
--- env
WICKDB=sub DB'DB { } sub DB'sub { print "via $DB'sub(@_)\n"; 'r'; }
--- script
sub f { print "f\n"; }
$r = &f(1, 2);
print "$r\n";
--- stdout
via main'f(1 2)
r
