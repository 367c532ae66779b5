// The program entry: hands the arguments and environment to the start-up sequence.
#include "driver/driver.h"
#include "platform/platform.h"

int main(int argc, char **argv, char **envp) {
    host_environment = envp;
    platform_init();
    startup_run(argc, argv);
}
