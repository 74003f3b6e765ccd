#include "scripts/uAguarde.h"

// The service file distribution is not in place yet: the step does nothing.
void Taguarde::serviceFileStep() {}
