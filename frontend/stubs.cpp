// Stand-ins for front-end pieces that are not built yet; each does the least.
