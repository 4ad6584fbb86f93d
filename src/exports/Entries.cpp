// The exported entries are added here with the windows they open.
