shot notice
