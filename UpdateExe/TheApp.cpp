#include "UpdateExeApp.h"

// The one application object; constructing it makes it the framework's current application.
CUpdateExeApp theApp;
