# -x and -s: where the script starts, and switches after the script name.
# Catches a script start found on the wrong line, or switch variables set from the wrong words.

=== extraction starts at the wick line
# Mail headers before the #! line are skipped; the #! line is line 1 of the script.
--- args
-x {script}
--- script
From: someone
Subject: hi

#!/usr/bin/wick
print "ok\n";
die "stop";
--- stdout
ok
--- stderr
stop at script.wk line 3.
--- status
255

=== extraction enters the directory attached to x
# The directory is entered once the wick line is found, so the script opens its files
# there.
--- args
-xsub {script}
--- file sub/f.txt
in sub
--- script
Mail header
#!/usr/bin/wick
open(F, "f.txt") || die "no file";
print <F>;
--- stdout
in sub

=== switch variables before the script arguments
# -name=value sets $name to the text, -name sets it to 1, -- ends them.
--- args
-s {script} -xyz=abc -q -- -file
--- script
print "$xyz|$q|@ARGV\n";
--- stdout
abc|1|-file

=== preprocessor pipeline
# -P runs the script through sed and the C preprocessor: directives work, other lines
# starting with # are comments, and line numbers still name the script's own lines.
--- args
-P {script}
--- script
#define GREETING "hello"
# an ordinary comment
print GREETING, "\n";
#ifdef NOT_DEFINED
print "hidden\n";
#endif
die "end";
--- stdout
hello
--- stderr
end at script.wk line 7.
--- status
255
