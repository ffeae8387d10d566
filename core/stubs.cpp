// Stand-ins for EE functions not built yet; each does the least.

// (none left)
