#include "shell/Dodevuri_rodova.h"
int main(int argc, char** argv) {
    return Dodevuri_rodova(argc, argv);
}
