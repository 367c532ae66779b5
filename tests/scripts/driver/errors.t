# Stops of the command line and script opening: message texts, completion and exit status.
# Catches a wrong message, an exit status other than the rule's, or a run that starts anyway.

=== unknown letter names the rest of the argument
# The message quotes the argument from the bad letter on; no position exists yet.
--- args
-wqz
--- stderr
Unrecognized switch: -qz.
--- status
255

=== missing script file
# The host's error text is shown and the exit status is the error number (ENOENT).
--- args
nosuch.wk
--- stderr
Can't open wick script "nosuch.wk": No such file or directory
--- status
2

=== path search finds nothing
--- args
-S nosuch.wk
--- env
PATH=/nonexistent-dir:also-missing
--- stderr
Can't execute nosuch.wk.
--- status
2

=== path search names the first file that cannot run
# A readable file without execute permission is not a script to run, but is named.
--- args
-S foo.wk
--- env
PATH=empty:sub:other
--- file sub/foo.wk
print "hi\n";
--- file other/foo.wk
print "hi\n";
--- stderr
Can't execute sub/foo.wk.
--- status
2

=== extraction without any wick line
--- args
-x {script}
--- script
From: someone
Subject: no script here
--- stderr
No Wick script found in input
--- status
255

=== extraction hands the line's switches to the switch handler
# Letters the command line would reject are reported with the #!-line wording.
--- args
-x {script}
--- script
Subject: mail text
#!/usr/bin/wick -wq
print "x";
--- stderr
Switch meaningless after -x: -q
--- status
255

=== include switch on the wick line needs its directory attached
--- args
-x {script}
--- script
#!/usr/bin/wick -I /usr/lib
--- stderr
No space allowed after -I.
--- status
255

=== extraction directory that does not exist
--- args
-xnosuchdir {script}
--- script
#!wick
--- stderr
Can't chdir to nosuchdir.
--- status
2

=== debugging flags are not compiled in
# -D warns (always, without -w) and the run goes on.
--- args
-D14 {script}
--- script
1;
--- stderr
Recompile wick with -DDEBUGGING to use -D switch
