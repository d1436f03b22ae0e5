// The answer of every "Add to job list" button: the job list is not
// reachable from the plug-ins.
#pragma once

// Shows "Job list is not accessible" with the information icon.
void ShowJobListNotAccessible();
