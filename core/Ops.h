// Operation catalogue and operations journal (placeholder until the journal lands).
#pragma once

class TOperations {};
